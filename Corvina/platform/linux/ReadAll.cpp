/*
 * Reads a descriptor to its end under a byte limit, and reads a path only when it opens as a
 * regular file no larger than that limit.
 */
#include "ReadAll.h"

#include "LockCore/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace corvina {

std::optional<std::string> readAll(int fd, std::size_t maxBytes) {
  std::string content;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    content.append(buffer.data(), static_cast<std::size_t>(count));
    // Checked after each chunk: exactly maxBytes succeeds, while one byte more fails even if the
    // read stopped there.
    if (content.size() > maxBytes) return std::nullopt;
  }
}

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps open from waiting on a FIFO; the file type is checked only afterwards.
  const lockcore::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(status.st_size) > maxBytes) return std::nullopt;
  // The file may grow after fstat; readAll holds to the bound all the same.
  return readAll(fd.get(), maxBytes);
}

}  // namespace corvina
