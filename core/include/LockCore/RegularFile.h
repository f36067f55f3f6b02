#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lockcore {

// The whole content of the regular file at the path, of at most maximumBytes, or none when
// nothing at all has that name. The file is opened without blocking, so a FIFO or a device put
// in its place cannot stall the reader. Anything else (a link that leads nowhere, a folder, a
// FIFO, a device, a larger file, a failed read) throws std::system_error saying which.
std::optional<std::string> readRegularFileIfPresent(const std::filesystem::path& file, std::size_t maximumBytes);

}  // namespace lockcore
