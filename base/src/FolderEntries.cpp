#include "TessaryBase/FolderEntries.h"

#include "TessaryBase/SystemError.h"
#include "TessaryBase/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace tessarybase {
namespace {

struct DirectoryClose {
  void operator()(DIR* stream) const noexcept { ::closedir(stream); }
};

constexpr const char* kCannotRead = "cannot read the folder";

}  // namespace

std::vector<std::string> folderEntryNames(int folder) {
  // A new open of the folder itself, with a position of its own; a duplicate would share it.
  UniqueFd own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own) throwErrno(errno, kCannotRead);
  const std::unique_ptr<DIR, DirectoryClose> stream(::fdopendir(own.get()));
  if (!stream) throwErrno(errno, kCannotRead);
  own.release();
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) throwErrno(errno, kCannotRead);
  return names;
}

}  // namespace tessarybase
