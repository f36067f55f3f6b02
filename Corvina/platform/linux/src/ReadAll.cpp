/*
 * Reads whole files, or their opening bytes, under a size bound, and returns nullopt on any
 * failure. openRegularFile rejects anything that is not a regular file, and readAll loops over a
 * descriptor until end of file. The two path-based readers combine them: one for whole bounded
 * files, one for a fixed-length prefix.
 */
#include "platform/linux/ReadAll.h"

#include "LockCore/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace corvina {

namespace {

// The descriptor and size of a regular file; nothing for anything else.
lockcore::UniqueFd openRegularFile(const std::string& path, std::uint64_t& size) {
  // O_NONBLOCK keeps open from blocking on a FIFO or device before fstat can reject it.
  lockcore::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  size = static_cast<std::uint64_t>(status.st_size);
  return fd;
}

}  // namespace

std::optional<std::string> readAll(int fd, std::size_t maxBytes) {
  std::string content;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    content.append(buffer.data(), static_cast<std::size_t>(count));
    // The check comes after appending, so a read may run past maxBytes by up to one buffer before
    // being rejected; content of exactly maxBytes is accepted.
    if (content.size() > maxBytes) return std::nullopt;
  }
}

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes) {
  std::uint64_t size = 0;
  const lockcore::UniqueFd fd = openRegularFile(path, size);
  if (!fd || size > maxBytes) return std::nullopt;
  // The file may grow after fstat; readAll holds to the bound all the same.
  return readAll(fd.get(), maxBytes);
}

std::optional<std::string> readRegularFileStart(const std::string& path, std::size_t bytes) {
  std::uint64_t size = 0;
  const lockcore::UniqueFd fd = openRegularFile(path, size);
  if (!fd) return std::nullopt;
  std::string content(bytes, '\0');
  ssize_t count = 0;
  do {
    // pread at offset 0 reads at most bytes and ignores the file size; a shorter file gives fewer
    // bytes, and the string is shrunk to the count read.
    count = ::pread(fd.get(), content.data(), bytes, 0);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return std::nullopt;
  content.resize(static_cast<std::size_t>(count));
  return content;
}

}  // namespace corvina
