#pragma once

#include "platform/linux/AppScope.h"
#include "platform/linux/StartName.h"

#include <QString>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace corvina {

// What is read of one process to tell which restricted application, if any, it is. All of it
// stays the same while the process runs the same program.
struct ProcessFacts {
  pid_t pid = 0;
  std::string executable;                // /proc/PID/exe, or when hidden the restricted program argv[0] names
  std::vector<std::string> arguments;    // argv; read only for a restricted program or a hidden one
  StartName startedAs;                   // how argv[0] reaches the executable; likewise
  std::optional<QString> launchedFrom;   // GIO_LAUNCHED_DESKTOP_FILE, as a desktop file ID
  std::optional<pid_t> launchedPid;      // GIO_LAUNCHED_DESKTOP_FILE_PID
  AppScope scope;                        // the systemd unit it runs in
  std::optional<std::string> flatpakId;  // the flatpak sandbox it runs in

  // The launcher started this very process (the mark names its pid), rather than a parent
  // whose environment it inherited.
  bool isLaunchedProcess() const noexcept { return launchedPid == pid; }
};

}  // namespace corvina
