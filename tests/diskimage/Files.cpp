/*
 * Whole-file read and write over raw descriptors. Reading loops until read returns 0 instead of
 * relying on a reported size, so files in /proc read in full. Writing continues after partial
 * writes. Read failures give nullopt, and write failures throw system_error.
 */
#include "Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tessary::test {

std::optional<std::string> tryReadFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    // A read cut short by a signal is retried and not counted as a failure.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      close(fd);
      return std::nullopt;
    }
    // Zero bytes read means end of file.
    if (count == 0) break;
    contents.append(buffer.data(), static_cast<std::size_t>(count));
  }
  close(fd);
  return contents;
}

std::string readFile(const std::filesystem::path& file) { return tryReadFile(file).value_or(std::string()); }

void writeFile(const std::filesystem::path& file, const std::string& contents) {
  // New files get 0600, less the umask; an existing file keeps its mode and is truncated.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::system_category(), "open " + file.string());
  std::size_t done = 0;
  while (done < contents.size()) {
    // write may take fewer bytes than asked, so the loop resumes from done.
    const ssize_t count = write(fd, contents.data() + done, contents.size() - done);
    if (count < 0) {
      // errno is saved because close could overwrite it.
      const int error = errno;
      close(fd);
      throw std::system_error(error, std::system_category(), "write " + file.string());
    }
    done += static_cast<std::size_t>(count);
  }
  // close can report a delayed write error, so its result is checked too.
  if (close(fd) != 0) throw std::system_error(errno, std::system_category(), "close " + file.string());
}

}  // namespace tessary::test
