/*
 * Opens a folder from a path in two stages: realpath resolves it once, then each component of the
 * resolved path is opened from the root, relative to the one before it and without following a
 * link. The result holds the parent as an O_PATH descriptor and the folder open for reading.
 */
#include "OpenedFolder.h"

#include "LockCore/VaultError.h"
#include "TessaryBase/SystemError.h"

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

namespace lockcore::detail {

using tessarybase::throwErrno;
using tessarybase::UniqueFd;

namespace {

// O_DIRECTORY and O_NOFOLLOW apply to every component, so a component that is not a folder, or is
// a link, makes throwErrno throw.
UniqueFd openChecked(int folder, const char* name, int flags) {
  UniqueFd fd(::openat(folder, name, flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) throwErrno(errno);
  return fd;
}

std::string resolve(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) {
    const int error = errno;
    // A path that leads nowhere is the caller's input error; other failures, such as a refused
    // permission, keep their errno.
    if (error == ENOENT || error == ENOTDIR) throw VaultError(VaultError::invalidInput);
    throwErrno(error);
  }
  return resolved.get();
}

}  // namespace

OpenedFolder openResolved(const std::string& path) {
  const std::string resolved = resolve(path);
  const std::size_t lastSlash = resolved.rfind('/');
  if (resolved == "/" || lastSlash == std::string::npos) throw VaultError(VaultError::invalidInput);

  OpenedFolder opened{openChecked(AT_FDCWD, "/", O_PATH), resolved.substr(lastSlash + 1), UniqueFd()};
  // The components between the root and the last slash: for "/a/b/c" rest is "a/b" and the name is
  // "c"; for "/c" lastSlash is 0, rest is empty and the parent stays the root.
  std::string_view rest = std::string_view(resolved).substr(1, lastSlash == 0 ? 0 : lastSlash - 1);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('/'), rest.size());
    opened.parent = openChecked(opened.parent.get(), std::string(rest.substr(0, end)).c_str(), O_PATH);
    // The min keeps the last component, which has no slash after it, from stepping past the end.
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  opened.folder = openChecked(opened.parent.get(), opened.name.c_str(), O_RDONLY);
  return opened;
}

}  // namespace lockcore::detail
