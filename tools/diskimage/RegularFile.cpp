/*
 * Opens a file relative to a folder descriptor, checks that it is a regular file within the limit,
 * and reads it in 64 KiB chunks to its end.
 */
#include "RegularFile.h"

#include "TessaryBase/UniqueFd.h"
#include "ToolError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace diskimage {

std::optional<std::string> readRegularFile(int folder, const char* name, std::size_t limit) {
  const tessarybase::UniqueFd fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  // Any failure to open, whatever its cause, gives nullopt.
  if (!fd) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) throwSystemError({"cannot read ", name}, errno);
  if (!S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) > limit) return std::nullopt;

  std::string content;
  std::array<char, 65536> chunk;
  // The loop stops once more than `limit` bytes have come, even after the size check. A /proc file
  // reports size 0, so with a limit of 100, one read of more bytes ends the loop and gives
  // nullopt.
  while (content.size() <= limit) {
    const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throwSystemError({"cannot read ", name}, errno);
    if (count == 0) break;
    content.append(chunk.data(), static_cast<std::size_t>(count));
  }
  if (content.size() > limit) return std::nullopt;
  return content;
}

}  // namespace diskimage
