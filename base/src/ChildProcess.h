#pragma once

#include "TessaryBase/Deadline.h"
#include "TessaryBase/UniqueFd.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>

namespace tessarybase::detail {

// Milliseconds until the deadline for poll(2), rounded up so that a wait never ends early, and
// at most a minute; 0 once it has passed.
int pollTimeout(Deadline deadline);

// ETIMEDOUT, for a child that did not finish before its deadline.
[[noreturn]] void throwTimedOut();

// A started child, reaped on every path so that none is left behind, and never waited for past
// its deadline: a child still running then is ended, SIGTERM first and SIGKILL after a short
// grace, with its whole group when it leads one. Processes that started a session of their own
// (a daemon) are not in the group and stay.
class ChildProcess {
public:
  // How long the child has to end on SIGTERM before SIGKILL follows.
  static constexpr std::chrono::milliseconds kGrace{2000};

  // Takes over the child; when it cannot be watched, it is killed and reaped, and the error
  // thrown.
  ChildProcess(pid_t pid, bool leadsGroup, Deadline deadline);
  // Waits at most until the deadline, then ends the child.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status, or 128 + the signal number for a child ended by a signal. A child that
  // has not exited by the deadline is ended, and ETIMEDOUT thrown.
  std::int32_t wait();

private:
  bool exitsBefore(Deadline deadline) const noexcept;
  void end() noexcept;
  int reap() noexcept;

  pid_t pid_;
  // The group's id (negative) for a child that leads one, else its own.
  pid_t signalTarget_;
  UniqueFd exitWatch_;
  Deadline deadline_;
};

}  // namespace tessarybase::detail
