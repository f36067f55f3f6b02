#include "LockCore/RegularFile.h"

#include "TessaryBase/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lockcore {
namespace {

[[noreturn]] void throwError(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Only a name that is not there at all means "no file". A link whose target has gone is
// something the user put there, and whoever takes it for an absent file would replace it.
bool nameIsAbsent(const std::filesystem::path& file) {
  struct stat entry {};
  return ::lstat(file.c_str(), &entry) != 0 && errno == ENOENT;
}

}  // namespace

std::optional<std::string> readRegularFileIfPresent(const std::filesystem::path& file, std::size_t maximumBytes) {
  const tessarybase::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    const int error = errno;
    if (error != ENOENT) throwError(error, "cannot open the file");
    if (nameIsAbsent(file)) return std::nullopt;
    throwError(ENOENT, "a link that leads nowhere");
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) throwError(errno, "cannot examine the file");
  if (S_ISDIR(status.st_mode)) throwError(EISDIR, "a folder in the file's place");
  if (!S_ISREG(status.st_mode)) throwError(EINVAL, "not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > maximumBytes) throwError(EFBIG, "larger than any such file");

  std::string bytes;
  char chunk[16384];
  for (;;) {
    const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwError(errno, "cannot read the file");
    }
    if (count == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(count));
    // The file may have grown since fstat.
    if (bytes.size() > maximumBytes) throwError(EFBIG, "larger than any such file");
  }
}

}  // namespace lockcore
