/*
 * Filesystem helpers for the credential tests: a scope guard that caps file size, a reader of
 * permission bits, whole-file read and write, and a recursive snapshot of a folder. snapshot calls
 * readBytes for each regular file. It keys each entry by its path relative to the folder, so two
 * snapshots of one folder taken before and after an action compare entry by entry.
 */
#include "FileFixtures.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tessary::test {

// SIGXFSZ is set to ignore in the member initializer, before the limit is lowered. The old handler
// and, just below, the old limit are kept for the destructor.
FileSizeLimit::FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
  ::getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limited = previous_;
  // Only the soft limit is lowered and the hard limit stays, so the destructor is allowed to raise
  // the soft limit back.
  limited.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
    throw std::system_error(errno, std::generic_category(), "setrlimit");
  }
}

// The limit is restored before the handler, so the signal is still ignored for as long as the cap
// is in force.
FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

mode_t permissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    throw std::system_error(errno, std::generic_category(), "lstat " + path.native());
  }
  // 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the type bits: a
  // sticky folder with st_mode 041777 gives 01777.
  return status.st_mode & 07777;
}

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + file.native());
  std::ostringstream bytes;
  // Streaming the whole buffer copies every byte up to end of file, zero bytes included.
  bytes << stream.rdbuf();
  return std::move(bytes).str();
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
  {
    // The enclosing scope closes the stream before the permissions change below.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream) throw std::runtime_error("cannot write " + file.native());
  }
  // Set after writing, so the mode also applies to a file that already existed with other bits;
  // the umask plays no part in this call.
  std::filesystem::permissions(file, static_cast<std::filesystem::perms>(mode));
}

FolderSnapshot snapshot(const std::filesystem::path& folder) {
  FolderSnapshot entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) {
      throw std::system_error(errno, std::generic_category(), "lstat");
    }
    // The full st_mode, type bits included, so an entry replaced by a link or folder of the same
    // name also compares unequal.
    EntryState state{status.st_mode, {}};
    if (S_ISREG(status.st_mode)) {
      try {
        state.bytes = readBytes(entry.path());
      } catch (const std::runtime_error&) {
        // A test took the read permission away; the mode still tells whether it changed.
        state.bytes = "<unreadable>";
      }
    }
    // Relative keys, such as "sub/a.txt", make snapshots of one folder comparable; the map keeps
    // them sorted.
    entries.emplace(entry.path().lexically_relative(folder).native(), state);
  }
  return entries;
}

}  // namespace tessary::test
