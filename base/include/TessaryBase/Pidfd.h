#pragma once

#include "TessaryBase/UniqueFd.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace tessarybase {

// A descriptor naming the process (a pidfd): unlike its pid, it never comes to name another
// process that took the pid over. Empty when it cannot be had, errno saying why (ENOSYS before
// Linux 5.3). glibc 2.36 declares pidfd_open without C linkage, so C++ cannot call its wrapper.
inline UniqueFd openPidfd(pid_t pid) noexcept { return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))); }

}  // namespace tessarybase
