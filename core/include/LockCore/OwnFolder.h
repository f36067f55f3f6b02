#pragma once

#include "TessaryBase/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lockcore {

// An open folder that no other user can change: owned by the effective user, writable by no one
// else. Group write counts as the user's own only for the user's own effective group (a
// user-private group, where umask 002 makes folders 0775) and only when no access control list
// stands behind the group bits. The check is made on the descriptor that was opened, and what
// is done through the descriptor happens in that folder even if its name is later given to
// another one.
class OwnFolder {
public:
  // Opens the folder (the current one when the path is empty), following links, and checks the
  // folder reached. Throws std::system_error: the error of the open (ENOENT, ENOTDIR, ...), or
  // EPERM naming the folder and why when another user could change it.
  explicit OwnFolder(const std::filesystem::path& path);

  int fd() const noexcept { return fd_.get(); }

private:
  tessarybase::UniqueFd fd_;
};

// The content of the regular file, read through its folder once that is an OwnFolder; none when
// the file or its folder is not there. Throws std::system_error as OwnFolder and
// tessarybase::readRegularFileIfPresent do.
std::optional<std::string> readFileInOwnFolder(const std::filesystem::path& file, std::size_t maximumBytes);

}  // namespace lockcore
