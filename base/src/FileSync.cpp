/*
 * Flushes an open file, or a folder's entries, to the disk with fsync(2), retried after EINTR; any
 * other failure throws std::system_error whose text is the caller's `what`.
 */
#include "TessaryBase/FileSync.h"

#include "TessaryBase/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tessarybase {
namespace {

[[noreturn]] void fail(int error, std::string_view what) {
  throw std::system_error(error, std::system_category(), std::string(what));
}

// 0, or the error of fsync(2).
int flush(int fd) noexcept {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

void syncFile(int fd, std::string_view what) {
  if (const int error = flush(fd); error != 0) fail(error, what);
}

void syncFolder(const std::filesystem::path& folder, std::string_view what) {
  // O_CLOEXEC keeps this descriptor out of a child that another thread starts meanwhile, and
  // UniqueFd closes it on every path, including a throw.
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) fail(errno, what);
  syncFolder(fd.get(), what);
}

void syncFolder(int folder, std::string_view what) {
  if (const int error = flush(folder); error != 0 && error != EINVAL) fail(error, what);
}

}  // namespace tessarybase
