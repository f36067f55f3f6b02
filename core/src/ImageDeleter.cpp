#include "LockCore/ImageDeleter.h"

#include "FolderRemoval.h"
#include "LockCore/ImageInfo.h"
#include "LockCore/VaultError.h"
#include "OpenedFolder.h"
#include "TessaryBase/SharedFolder.h"
#include "TessaryBase/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lockcore {

using tessarybase::ImagePath;
using tessarybase::throwErrno;
using tessarybase::UniqueFd;

namespace {

struct stat statusOf(const UniqueFd& fd) {
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) throwErrno(errno);
  return status;
}

// The path by which a child process reaches the open folder itself, whatever its name is now.
ImagePath descriptorPath(const UniqueFd& fd) {
  return ImagePath("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd.get()));
}

// The registered path as a name in its folder: absolute, without trailing slashes.
std::filesystem::path registeredName(const std::string& path) {
  std::string absolute = std::filesystem::absolute(path).native();
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

// Whoever can replace the link a vault was registered through chooses which image is deleted.
void checkRegisteredLink(const std::string& path) {
  const std::filesystem::path link = registeredName(path);
  struct stat entry {};
  if (::lstat(link.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return;
  struct stat folder {};
  if (::stat(link.parent_path().c_str(), &folder) != 0) throwErrno(errno);
  if (tessarybase::othersCanChangeEntries(folder, entry.st_uid)) throw VaultError(VaultError::sharedFolder);
}

// The link a vault was registered through goes once it leads nowhere, as when it led to the
// image just deleted. A link leading somewhere, or anything else under its name, stays.
void removeDanglingLink(const std::string& path) {
  const std::filesystem::path link = registeredName(path);
  const UniqueFd parent(::open(link.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!parent) return;
  const std::string name = link.filename().native();
  struct stat entry {};
  if (::fstatat(parent.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(entry.st_mode)) return;
  struct stat target {};
  if (::fstatat(parent.get(), name.c_str(), &target, 0) == 0 || errno != ENOENT) return;
  if (::unlinkat(parent.get(), name.c_str(), 0) != 0) throwErrno(errno);
}

// Whether an attachment serves the open folder under another name, as through a bind mount of a
// folder above it. Its image must not go while it is mounted.
bool isAttachedUnderAnotherName(const UniqueFd& folder, const std::vector<Attachment>& attachments) {
  const struct stat image = statusOf(folder);
  return std::ranges::any_of(attachments, [&image](const Attachment& attachment) {
    struct stat status {};
    return ::stat(attachment.imagePath.value().c_str(), &status) == 0 && status.st_dev == image.st_dev &&
           status.st_ino == image.st_ino;
  });
}

}  // namespace

void ImageDeleter::erase(const ImagePath& path) const {
  if (!ImageInfo::matching(path, service_.attachments()).empty()) service_.lock(path);
  checkRegisteredLink(path.value());
  const detail::OpenedFolder image = detail::openResolved(path.value());
  if (tessarybase::othersCanChangeEntries(statusOf(image.parent), statusOf(image.folder).st_uid))
    throw VaultError(VaultError::sharedFolder);

  // From here on the image is the open folder, whatever its name leads to meanwhile.
  const ImagePath opened = descriptorPath(image.folder);
  service_.checkEncryption(opened);
  const std::vector<Attachment> attachments = service_.attachments();
  if (!ImageInfo::matching(opened, attachments).empty() || isAttachedUnderAnotherName(image.folder, attachments)) {
    throw VaultError(VaultError::stillAttached);
  }
  detail::removeContents(image.folder);
  detail::removeEmptyFolder(image.parent, image.name, image.folder);
  removeDanglingLink(path.value());
}

}  // namespace lockcore
