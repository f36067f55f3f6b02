#pragma once

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diskimage {

// A failure the tool reports as one line on standard error before exiting with status 1.
// The text never holds a password.
class ToolError : public std::runtime_error {
public:
  explicit ToolError(std::string_view reason) : std::runtime_error(std::string(reason)) {}
  // The reason joined from its parts.
  ToolError(std::initializer_list<std::string_view> reason);
};

// A path as error messages show it.
std::string quotedPath(const std::filesystem::path& path);

// A ToolError for a failed system call: the reason followed by the text of the error number.
[[noreturn]] void throwSystemError(std::initializer_list<std::string_view> reason, int error);

}  // namespace diskimage
