#pragma once

#include "platform/linux/ProcFs.h"

#include <sys/types.h>

#include <cstdint>

namespace corvina {

// Sends SIGTERM to the process with this pid and start time, and to no other: the pid is
// pinned with a pidfd before the start time is checked, so a process that took over the pid in
// between is never signalled. False when the process is gone.
bool terminateProcess(const ProcFs& proc, pid_t pid, std::uint64_t startTime);

}  // namespace corvina
