/*
 * Opens the folder and blocks in flock until an exclusive lock is granted; the lock lasts as long
 * as the descriptor.
 */
#include "FolderLock.h"

#include "ToolError.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace diskimage {

FolderLock::FolderLock(const std::filesystem::path& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd_) throwSystemError({"cannot open ", quotedPath(folder)}, errno);
  // A signal that interrupts the wait retries it instead of failing.
  while (::flock(fd_.get(), LOCK_EX) != 0) {
    if (errno != EINTR) throwSystemError({"cannot lock ", quotedPath(folder)}, errno);
  }
}

}  // namespace diskimage
