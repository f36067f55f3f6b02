#pragma once

#include <optional>
#include <string_view>

namespace corvina {

// The value of one variable in the text of /proc/PID/environ (NAME=VALUE entries, each ended by
// a zero byte); none when it is not set.
std::optional<std::string_view> environmentValue(std::string_view environment, std::string_view name);

}  // namespace corvina
