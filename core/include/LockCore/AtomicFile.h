#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lockcore {

// Creates the folder and its missing parents with mode 0700; an existing folder keeps its mode.
// The folder itself must then be an OwnFolder. Throws std::system_error.
void createPrivateDirectories(const std::filesystem::path& folder);

// Replaces the file with the bytes without ever exposing a partial or world-readable file:
// a temporary file created 0600 in the same folder, written, flushed, renamed over the target,
// then the folder flushed. A failure before the rename leaves the old file untouched and no
// temporary file behind; a failure to flush the folder is reported with the new file in place.
// The folder must exist and be an OwnFolder; all is done through the descriptor that was checked.
// Throws std::system_error.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that writes of the file left behind when they were cut short (a
// killed process): only regular files of the user's own, beside the file, named as
// writeFileAtomically names them. Never follows a link and never removes a folder. Returns the
// names removed; a folder that is not there has none. Throws std::system_error when the folder
// is not an OwnFolder (nothing in it is touched), cannot be read, or a leftover cannot be removed.
std::vector<std::string> removeLeftoverTemporaries(const std::filesystem::path& file);

}  // namespace lockcore
