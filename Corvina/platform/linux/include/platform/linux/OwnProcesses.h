#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvina {

// Tessary's own processes, which are never a restricted application whatever marks they carry:
// Tessary itself, started perhaps from a restricted terminal, and what it starts (the disk-image
// tool and the programs the tool runs, a launch not yet past exec).
struct OwnProcesses {
  pid_t pid = 0;
  std::vector<std::string> programs;  // program files, as /proc/PID/exe names them

  // This process, its own program, and these helper programs (paths, or names found on PATH;
  // those not found are left out).
  static OwnProcesses ofThisProcess(const std::vector<std::string>& helpers);

  bool runs(const std::string& executable) const;
};

}  // namespace corvina
