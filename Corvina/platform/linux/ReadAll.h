#pragma once

#include <optional>
#include <string>

namespace corvina {

// Everything left to read from the descriptor; none on a read error. For the small files of
// /proc and /sys, which have no size to ask for beforehand.
std::optional<std::string> readAll(int fd);

}  // namespace corvina
