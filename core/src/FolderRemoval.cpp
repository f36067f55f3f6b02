#include "FolderRemoval.h"

#include "TessaryBase/FolderEntries.h"
#include "TessaryBase/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <memory>
#include <system_error>
#include <vector>

namespace lockcore::detail {

using tessarybase::throwErrno;
using tessarybase::UniqueFd;

namespace {

// Each level holds one descriptor; a deeper tree is refused rather than run out of them.
constexpr int kMaximumDepth = 256;

// What tells two entries apart, and which mount an entry belongs to: a bind mount of the same
// filesystem shares the device, not the mount.
struct Identity {
  std::uint32_t mask = 0;
  std::uint16_t mode = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t mount = 0;

  bool isSameFile(const Identity& other) const noexcept { return device == other.device && inode == other.inode; }
  bool isOnSameMount(const Identity& other) const noexcept {
    const bool bothKnowTheMount = (mask & other.mask & STATX_MNT_ID) != 0;
    return device == other.device && (!bothKnowTheMount || mount == other.mount);
  }
};

Identity identity(int folder, const char* name, int flags) {
  struct statx status {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_MNT_ID, &status) != 0) {
    throwErrno(errno);
  }
  return Identity{status.stx_mask, status.stx_mode, makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino,
                  status.stx_mnt_id};
}

Identity identityAt(const UniqueFd& folder, const std::string& name) { return identity(folder.get(), name.c_str(), 0); }
Identity identityOf(const UniqueFd& fd) { return identity(fd.get(), "", AT_EMPTY_PATH); }

void removeEntries(const UniqueFd& folder, const Identity& top, int depth) {
  if (depth > kMaximumDepth) throwErrno(ELOOP);
  for (const std::string& name : tessarybase::folderEntryNames(folder.get())) {
    const Identity entry = identityAt(folder, name);
    if (!S_ISDIR(entry.mode)) {
      // A folder swapped in meanwhile fails with EISDIR instead of being emptied unchecked.
      if (::unlinkat(folder.get(), name.c_str(), 0) != 0) throwErrno(errno);
      continue;
    }
    if (!entry.isOnSameMount(top)) throwErrno(EXDEV);
    const UniqueFd child(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child) throwErrno(errno);
    if (!identityOf(child).isSameFile(entry)) throwErrno(EAGAIN);
    removeEntries(child, top, depth + 1);
    removeEmptyFolder(folder, name, child);
  }
}

}  // namespace

void removeContents(const UniqueFd& folder) { removeEntries(folder, identityOf(folder), 0); }

void removeEmptyFolder(const UniqueFd& parent, const std::string& name, const UniqueFd& folder) {
  if (!identityAt(parent, name).isSameFile(identityOf(folder))) throwErrno(EAGAIN);
  if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) != 0) throwErrno(errno);
}

}  // namespace lockcore::detail
