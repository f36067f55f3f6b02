#pragma once

#include "ProcStat.h"
#include "LockCore/UniqueFd.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// The files of /proc the workspace reads. A process may end between any two reads, so every
// read may come back empty.
class ProcFs {
public:
  ProcFs();

  // The pid of every process, in no particular order.
  std::vector<pid_t> processes() const;

  // The user owning the process (the owner of /proc/PID).
  std::optional<uid_t> owner(pid_t pid) const;

  std::optional<ProcStat> stat(pid_t pid) const;

  // The whole content of /proc/PID/FILE ("cgroup", "environ", "cmdline").
  std::optional<std::string> read(pid_t pid, std::string_view file) const;

  // The program file the process runs, as the link /proc/PID/exe names it.
  std::optional<std::string> executable(pid_t pid) const;

  // The argument vector of the process, argv[0] first.
  std::vector<std::string> arguments(pid_t pid) const;

  // Clock ticks since boot, the unit and origin of ProcStat::startTime.
  static std::uint64_t ticksSinceBoot();

private:
  lockcore::UniqueFd root_;
};

}  // namespace corvina
