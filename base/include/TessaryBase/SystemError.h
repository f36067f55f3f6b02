#pragma once

#include <system_error>

namespace tessarybase {

// The error number of a failed system call, thrown as the std::system_error callers catch.
[[noreturn]] inline void throwErrno(int error) { throw std::system_error(error, std::system_category()); }
[[noreturn]] inline void throwErrno(int error, const char* what) {
  throw std::system_error(error, std::system_category(), what);
}

}  // namespace tessarybase
