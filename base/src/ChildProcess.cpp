#include "ChildProcess.h"

#include "TessaryBase/Pidfd.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace tessarybase::detail {

void throwTimedOut() {
  throw std::system_error(ETIMEDOUT, std::system_category(), "the program did not finish in time");
}

int pollTimeout(Deadline deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

ChildProcess::ChildProcess(pid_t pid, bool leadsGroup, Deadline deadline)
    : pid_(pid), signalTarget_(leadsGroup ? -pid : pid), exitWatch_(openPidfd(pid)), deadline_(deadline) {
  if (exitWatch_) return;
  const int error = errno;
  ::kill(signalTarget_, SIGKILL);
  reap();
  throw std::system_error(error, std::system_category());
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  if (!exitsBefore(deadline_)) end();
  reap();
}

std::int32_t ChildProcess::wait() {
  if (!exitsBefore(deadline_)) {
    end();
    reap();
    throwTimedOut();
  }
  const int status = reap();
  if (status < 0) throw std::system_error(-status, std::system_category());
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Exit makes the pidfd readable; the child stays unreaped, so its pid, which names the group
// as well, cannot be taken by another process meanwhile.
bool ChildProcess::exitsBefore(Deadline deadline) const noexcept {
  pollfd watch{exitWatch_.get(), POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&watch, 1, pollTimeout(deadline));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (ready == 0 && std::chrono::steady_clock::now() >= deadline) return false;
  }
}

void ChildProcess::end() noexcept {
  ::kill(signalTarget_, SIGTERM);
  exitsBefore(std::chrono::steady_clock::now() + kGrace);
  // Also takes the members of a group that outlived their leader or ignore SIGTERM.
  ::kill(signalTarget_, SIGKILL);
}

// The raw wait status, or minus the errno of waitpid.
int ChildProcess::reap() noexcept {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -errno;
      break;
    }
  }
  pid_ = -1;
  return status;
}

}  // namespace tessarybase::detail
