#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvina {

// The fields of /proc/PID/stat that place a process in the tree and tell it apart from a later
// process with the same pid.
struct ProcStat {
  std::string name;  // the command name, which changes when the process runs another program
  pid_t parent = 0;
  char state = '?';
  std::uint64_t startTime = 0;  // clock ticks after boot
  bool kernelThread = false;

  // Parses the file's one line; none when it is not in the kernel's format.
  static std::optional<ProcStat> parse(std::string_view line);

  // A zombie or dead process is no longer running, though its pid is still taken.
  bool isRunning() const noexcept { return state != 'Z' && state != 'X' && state != 'x'; }
};

}  // namespace corvina
