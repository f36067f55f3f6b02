#pragma once

#include <fcntl.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tessarybase {

// Whether a symbolic link at the file's own name is followed.
enum class FinalLink { follow, refuse };

// Reads the regular file `name` in `folder` (an open folder, or AT_FDCWD), of at most
// maximumBytes. It is opened without blocking, so a FIFO or a device put in its place cannot
// stall the reader; files in /proc and /sys count as regular files whose size shows only in
// reading, and the bound holds for them as for a file that grows meanwhile.

// The whole content, or none when nothing at all has that name. Anything else throws
// std::system_error saying which: a link that leads nowhere (ENOENT), a refused link (ELOOP),
// a folder (EISDIR), anything else that is not a regular file (EINVAL), a larger file (EFBIG),
// or the error of the open or of a read.
std::optional<std::string> readRegularFileIfPresent(int folder, const char* name, std::size_t maximumBytes,
                                                    FinalLink finalLink = FinalLink::follow);
inline std::optional<std::string> readRegularFileIfPresent(const std::filesystem::path& file,
                                                           std::size_t maximumBytes) {
  return readRegularFileIfPresent(AT_FDCWD, file.c_str(), maximumBytes);
}

// The whole content, or none for any of those.
std::optional<std::string> tryReadRegularFile(int folder, const char* name, std::size_t maximumBytes);
inline std::optional<std::string> tryReadRegularFile(const std::filesystem::path& file, std::size_t maximumBytes) {
  return tryReadRegularFile(AT_FDCWD, file.c_str(), maximumBytes);
}

// The first bytes of a regular file, at most `bytes` of them, or none.
std::optional<std::string> readRegularFileStart(const std::filesystem::path& file, std::size_t bytes);

}  // namespace tessarybase
