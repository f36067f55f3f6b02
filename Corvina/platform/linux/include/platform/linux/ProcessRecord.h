#pragma once

#include "platform/linux/ProcessMatch.h"

#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace corvina {

// What identification keeps of one process of the user.
struct ProcessRecord {
  pid_t pid = 0;
  pid_t parent = 0;
  std::uint64_t startTime = 0;
  std::string executable;  // read only while restricted entries exist
  std::string unit;        // its systemd cgroup path, shared by the processes of one unit
  ProcessMatch match;      // what it shows of the restricted entries on its own

  // The restricted application the process belongs to, given its parent and the application the
  // parent belongs to. In this order: its own launch through an entry (or the entry's sandbox);
  // the entry's interpreter as the first process of the entry's unit; the parent's application
  // when the process runs the same program (a helper the application forked); the entry whose
  // program it runs. A launch mark or unit it merely inherited never makes a process running
  // another program the application: the terminal's shell, the tmux it started and the orphan
  // left behind are not the terminal.
  std::optional<QString> identifier(const ProcessRecord* parentRecord,
                                    const std::optional<QString>& parentIdentifier) const;

  friend bool operator==(const ProcessRecord&, const ProcessRecord&) = default;
};

}  // namespace corvina
