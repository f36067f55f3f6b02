#pragma once

#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace corvina {

// What identification knows of one process of the user.
struct ProcessRecord {
  pid_t pid = 0;
  pid_t parent = 0;
  std::uint64_t startTime = 0;
  std::optional<QString> launchIdentifier;   // from its application unit, else its launch environment
  std::optional<QString> commandIdentifier;  // the restricted entry whose command it runs
  std::string executable;                    // read only while restricted commands exist

  // The application the process belongs to. Its launch identifier, unless it runs a restricted
  // entry's command and the launch identifier only came down from a parent running another
  // program: children inherit their parent's unit and environment, so an application started
  // from a terminal would otherwise pass for the terminal. A parent running the same program is
  // the application forking a helper, which keeps the launch identifier.
  std::optional<QString> identifier(const ProcessRecord* parentRecord) const;
};

}  // namespace corvina
