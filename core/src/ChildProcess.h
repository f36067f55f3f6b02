#pragma once

#include "TessaryBase/UniqueFd.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>

namespace lockcore::detail {

using Deadline = std::chrono::steady_clock::time_point;

// Milliseconds until the deadline for poll(2), rounded up so that a wait never ends early, and
// at most a minute; 0 once it has passed.
int pollTimeout(Deadline deadline);

// ETIMEDOUT, for a child that did not finish before its deadline.
[[noreturn]] void throwTimedOut();

// A started child that leads its own process group, reaped on every path so that none is left
// behind, and never waited for past its deadline: a child still running then is ended with its
// whole group, SIGTERM first and SIGKILL after a short grace. Processes that started a session
// of their own (a daemon) are not in the group and stay.
class ChildProcess {
public:
  // How long the group has to end on SIGTERM before SIGKILL follows.
  static constexpr std::chrono::milliseconds kGrace{2000};

  // Takes over the child; when it cannot be watched, it is killed and reaped, and the error
  // thrown.
  ChildProcess(pid_t pid, Deadline deadline);
  // Waits at most until the deadline, then ends the group.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  Deadline deadline() const noexcept { return deadline_; }

  // The exit status, or 128 + the signal number for a child ended by a signal. A child that
  // has not exited by the deadline is ended, and ETIMEDOUT thrown.
  std::int32_t wait();

private:
  bool exitsBefore(Deadline deadline) const noexcept;
  void endGroup() noexcept;
  int reap() noexcept;

  pid_t pid_;
  tessarybase::UniqueFd exitWatch_;
  Deadline deadline_;
};

}  // namespace lockcore::detail
