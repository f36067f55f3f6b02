#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessarybase {

// How a child process ended and what it wrote.
struct ChildResult {
  // The exit status, or 128 + the signal number for a child ended by a signal.
  std::int32_t status = 0;
  // All of its standard output, and the last bytes of its standard error, when captured.
  std::vector<std::uint8_t> output;
  std::string errorTail;
  // The child closed its standard input before it had taken all of the input.
  bool inputRefused = false;
};

}  // namespace tessarybase
