#include "platform/linux/ProcessSignal.h"

#include "TessaryBase/Pidfd.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace corvina {

namespace {

bool isProcess(const ProcFs& proc, pid_t pid, std::uint64_t startTime) {
  const auto stat = proc.stat(pid);
  return stat && stat->isRunning() && stat->startTime == startTime;
}

}  // namespace

bool terminateProcess(const ProcFs& proc, pid_t pid, std::uint64_t startTime) {
  const tessarybase::UniqueFd pidfd = tessarybase::openPidfd(pid);
  if (!pidfd) {
    // Kernels before 5.3 have no pidfds; the start-time check still covers all but a tiny window.
    return errno == ENOSYS && isProcess(proc, pid, startTime) && ::kill(pid, SIGTERM) == 0;
  }
  if (!isProcess(proc, pid, startTime)) return false;
  return ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0) == 0;
}

}  // namespace corvina
