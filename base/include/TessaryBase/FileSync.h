#pragma once

#include <filesystem>
#include <string_view>

namespace tessarybase {

// Flushes what was written to the open file to the disk. A failure throws std::system_error, its
// text starting with `what`.
void syncFile(int fd, std::string_view what);

// Flushes the folder's entries (a file just made or renamed in it) to the disk. A filesystem
// that cannot flush a folder at all (EINVAL) leaves nothing more to do.
void syncFolder(const std::filesystem::path& folder, std::string_view what);
// The same for a folder already open.
void syncFolder(int folder, std::string_view what);

}  // namespace tessarybase
