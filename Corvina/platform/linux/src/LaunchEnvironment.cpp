/*
 * Finds a variable's value in an environment block of NUL-separated NAME=VALUE entries, the layout
 * of /proc/PID/environ.
 */
#include "platform/linux/LaunchEnvironment.h"

namespace corvina {

std::optional<std::string_view> environmentValue(std::string_view environment, std::string_view name) {
  while (!environment.empty()) {
    const auto end = environment.find('\0');
    const std::string_view entry = environment.substr(0, end);
    // The "=" must follow the name directly, so "PATHX=1" does not match "PATH". The first match
    // wins, and its value may be empty.
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) break;
    environment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace corvina
