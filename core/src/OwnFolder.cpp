/*
 * Opens a folder and refuses it unless only the effective user can change its entries, then reads
 * a file in it through that descriptor. foreignControl checks the owner, then the write bit for
 * others, then the group write bit. A set group write bit is accepted only when the group is the
 * user's effective group and no access control list is present.
 */
#include "LockCore/OwnFolder.h"

#include "TessaryBase/RegularFile.h"
#include "TessaryBase/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lockcore {

using tessarybase::throwErrno;

namespace {

// With an access control list the group bits are its mask: they may stand for named users.
bool hasAccessControlList(int folder) {
  // With a null buffer fgetxattr only reports the attribute's size; a size above zero means the
  // list is present.
  if (::fgetxattr(folder, "system.posix_acl_access", nullptr, 0) > 0) return true;
  if (errno == ENODATA || errno == EOPNOTSUPP) return false;
  throwErrno(errno, "cannot read the folder's access control list");
}

// How another user could change what is in the folder; empty when no one can.
std::string foreignControl(int folder, const struct stat& status) {
  if (status.st_uid != ::geteuid()) return "owned by uid " + std::to_string(status.st_uid);
  if ((status.st_mode & S_IWOTH) != 0) return "writable by every user";
  // Without the group write bit the access control list's mask denies writing to every named
  // entry, so the list need not be read.
  if ((status.st_mode & S_IWGRP) == 0) return {};
  if (status.st_gid != ::getegid()) return "writable by group " + std::to_string(status.st_gid);
  if (hasAccessControlList(folder)) return "writable through its access control list";
  return {};
}

}  // namespace

OwnFolder::OwnFolder(const std::filesystem::path& path) {
  // An empty parent, as for a bare file name, means the current folder.
  const std::filesystem::path folder = path.empty() ? std::filesystem::path(".") : path;
  fd_ = tessarybase::UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_) throwErrno(errno, "cannot open the folder");
  struct stat status {};
  if (::fstat(fd_.get(), &status) != 0) throwErrno(errno, "cannot examine the folder");
  if (const std::string reason = foreignControl(fd_.get(), status); !reason.empty()) {
    // The reason travels in the message as EPERM, which readFileInOwnFolder does not catch, so a
    // foreign folder is an error rather than a missing file.
    throwErrno(EPERM, (folder.native() + " is not this user's own folder: " + reason).c_str());
  }
}

std::optional<std::string> readFileInOwnFolder(const std::filesystem::path& file, std::size_t maximumBytes) {
  std::optional<OwnFolder> folder;
  try {
    folder.emplace(file.parent_path());
  } catch (const std::system_error& error) {
    // Only a missing folder counts as a missing file; a folder that exists but is refused still
    // throws.
    if (error.code() == std::errc::no_such_file_or_directory) return std::nullopt;
    throw;
  }
  return tessarybase::readRegularFileIfPresent(folder->fd(), file.filename().c_str(), maximumBytes);
}

}  // namespace lockcore
