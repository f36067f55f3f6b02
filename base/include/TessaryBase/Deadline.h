#pragma once

#include <chrono>

namespace tessarybase {

// The moment by which a child process must have finished.
using Deadline = std::chrono::steady_clock::time_point;

// For a child that may take as long as it needs.
inline constexpr Deadline kNoDeadline = Deadline::max();

}  // namespace tessarybase
