#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace corvina {

// Everything left to read from the descriptor; none on a read error or once more than maxBytes
// came. For the small files of /proc and /sys, which have no size to ask for beforehand.
std::optional<std::string> readAll(int fd, std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// The content of a regular file of at most maxBytes; none for anything else. Opened without
// blocking, so a FIFO or a device put in the file's place cannot stall the caller.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes);

// The first bytes of a regular file, at most `bytes` of them, opened the same way.
std::optional<std::string> readRegularFileStart(const std::string& path, std::size_t bytes);

}  // namespace corvina
