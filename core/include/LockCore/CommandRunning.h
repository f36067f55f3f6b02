#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lockcore {

// Exit status and standard output of a child process, and the end of its standard error.
struct CommandResult {
  // How much of the end of standard error is kept.
  static constexpr std::size_t kMaximumErrorOutputBytes = 4096;

  std::int32_t status = 0;
  std::vector<std::uint8_t> output;
  // The last bytes the child wrote to standard error: for the log only, never for a decision.
  std::string errorOutput;

  friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

// Runs one external tool: absolute path, verbatim arguments, optional bytes on standard input.
// Blocks until the child has exited, or until the time limit has passed: then the child is
// ended and std::system_error with ETIMEDOUT is thrown. A non-zero status is not an error;
// failing to start the child or to write or close its input is thrown as std::system_error.
class CommandRunning {
public:
  virtual ~CommandRunning() = default;

  virtual CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                            std::optional<std::span<const std::uint8_t>> input,
                            std::chrono::milliseconds timeLimit) = 0;
};

}  // namespace lockcore
