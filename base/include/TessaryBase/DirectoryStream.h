#pragma once

#include <dirent.h>

#include <memory>

namespace tessarybase {

struct DirectoryClose {
  void operator()(DIR* stream) const noexcept { ::closedir(stream); }
};

// One open directory stream, closed once.
using DirectoryStream = std::unique_ptr<DIR, DirectoryClose>;

}  // namespace tessarybase
