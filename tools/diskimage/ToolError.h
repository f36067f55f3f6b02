#pragma once

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diskimage {

// The tool's exit statuses: 0 success, 1 any failure, 2 a password that does not open the image.
inline constexpr int kFailureStatus = 1;
inline constexpr int kWrongPasswordStatus = 2;

// A failure the tool reports as one line on standard error before exiting with its status.
// The text never holds a password.
class ToolError : public std::runtime_error {
public:
  explicit ToolError(std::string_view reason, int status = kFailureStatus)
      : std::runtime_error(std::string(reason)), status_(status) {}
  // The reason joined from its parts.
  ToolError(std::initializer_list<std::string_view> reason, int status = kFailureStatus);

  int status() const noexcept { return status_; }

private:
  int status_;
};

// A path as error messages show it.
std::string quotedPath(const std::filesystem::path& path);

// A ToolError for a failed system call: the reason followed by the text of the error number.
[[noreturn]] void throwSystemError(std::initializer_list<std::string_view> reason, int error);

}  // namespace diskimage
