#pragma once

#include <filesystem>
#include <optional>

namespace tessarybase {

// The user's home folder: HOME when that is an absolute path, else the home the password
// database gives the effective user; none when neither is an absolute path.
std::optional<std::filesystem::path> homeFolder();

}  // namespace tessarybase
