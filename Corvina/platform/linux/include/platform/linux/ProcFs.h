#pragma once

#include "platform/linux/ProcStat.h"
#include "TessaryBase/UniqueFd.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// The files of /proc the workspace reads, or of a folder laid out like it. A process may end
// between any two reads, so every read may come back empty.
class ProcFs {
public:
  explicit ProcFs(std::string root = "/proc");

  // The pid of every process, in no particular order.
  std::vector<pid_t> processes() const;
  // The same into `pids`, which keeps its capacity from one listing to the next.
  void processes(std::vector<pid_t>& pids) const;

  // The user owning the process (the owner of /proc/PID).
  std::optional<uid_t> owner(pid_t pid) const;

  std::optional<ProcStat> stat(pid_t pid) const;

  // Whether the link /proc/PID/FILE still names `target`, compared without allocating: for
  // "exe", the cheapest sign that a process runs another program.
  bool linksTo(pid_t pid, std::string_view file, std::string_view target) const;

  // The pid most recently handed out in this pid namespace (see PidWindow).
  std::optional<pid_t> lastPid() const;

  // The whole content of /proc/PID/FILE ("cgroup", "environ", "cmdline", "root/.flatpak-info"):
  // a regular file of bounded size, opened without blocking, since a process decides what its
  // root holds.
  std::optional<std::string> read(pid_t pid, std::string_view file) const;

  // The program file the process runs, as the link /proc/PID/exe names it.
  std::optional<std::string> executable(pid_t pid) const;

  // Whether the kernel keeps the process's program from this user: a process that is not
  // dumpable (it said so, or ran a setuid or setgid program) shows its exe, environ, cwd and
  // root only to a privileged tracer, while its cmdline, stat and cgroup stay readable.
  bool hidesProgram(pid_t pid) const;

  // Where the link /proc/PID/FILE ("cwd", "root", "fd/3") points, as the kernel names it.
  std::optional<std::string> link(pid_t pid, std::string_view file) const;

  // The names in the folder /proc/PID/FOLDER ("fd"); empty when it cannot be read.
  std::vector<std::string> entries(pid_t pid, std::string_view folder) const;

  // The argument vector of the process, argv[0] first.
  std::vector<std::string> arguments(pid_t pid) const;

  // The path of /proc/PID/FILE, for resolving names relative to the process ("cwd").
  std::string path(pid_t pid, std::string_view file) const;

  // Clock ticks since boot, the unit and origin of ProcStat::startTime.
  static std::uint64_t ticksSinceBoot();

private:
  // The link /proc/PID/FILE read into `buffer`; empty when it cannot be read or is cut short.
  std::optional<std::string_view> readLink(pid_t pid, std::string_view file, std::span<char> buffer) const;

  std::string rootPath_;
  tessarybase::UniqueFd root_;
  mutable tessarybase::UniqueFd loadAverage_;  // opened at the first lastPid()
};

}  // namespace corvina
