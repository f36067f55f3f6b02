#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lockcore {

// Exit status and standard output of a child process. Standard error is never captured.
struct CommandResult {
  std::int32_t status = 0;
  std::vector<std::uint8_t> output;

  friend bool operator==(const CommandResult&, const CommandResult&) = default;
};

// Runs one external tool: absolute path, verbatim arguments, optional bytes on standard input.
// Blocks until the child has exited. A non-zero status is not an error; failing to start the
// child or to write or close its input is thrown as std::system_error.
class CommandRunning {
public:
  virtual ~CommandRunning() = default;

  virtual CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                            std::optional<std::span<const std::uint8_t>> input) = 0;
};

}  // namespace lockcore
