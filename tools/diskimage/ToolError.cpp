/*
 * Builds error messages by joining string parts. A failed system call adds ": " and strerror's
 * text for the error number.
 */
#include "ToolError.h"

#include <cstring>

namespace diskimage {
namespace {

std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

}  // namespace

ToolError::ToolError(std::initializer_list<std::string_view> reason, int status)
    : std::runtime_error(join(reason)), status_(status) {}

// Single quotes go around the path; nothing inside it is escaped.
std::string quotedPath(const std::filesystem::path& path) { return join({"'", path.native(), "'"}); }

void throwSystemError(std::initializer_list<std::string_view> reason, int error) {
  throw ToolError({join(reason), ": ", std::strerror(error)});
}

}  // namespace diskimage
