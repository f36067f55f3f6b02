#include "LockCore/AtomicFile.h"

#include "LockCore/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace lockcore {
namespace {

[[noreturn]] void throwError(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

bool isDirectory(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void syncDescriptor(int fd, const char* what) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) throwError(errno, what);
  }
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throwError(errno, "cannot write the temporary file");
    }
    // A regular file that takes nothing would otherwise spin here forever.
    if (written == 0) throwError(ENOSPC, "cannot write the temporary file");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void syncFolder(const std::filesystem::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) throwError(errno, "cannot open the folder to flush it");
  // Some filesystems cannot flush a folder at all; there is nothing more to do on those.
  while (::fsync(fd.get()) != 0) {
    if (errno == EINVAL) return;
    if (errno != EINTR) throwError(errno, "cannot flush the folder");
  }
}

// A new file beside the target, created exclusively and 0600 so it is never readable by others,
// even for a moment. Removed again unless it has been renamed into place.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::string name = ".";
    name += target.filename().native();
    name += ".XXXXXX";
    std::string pattern = (target.parent_path() / name).native();
    fd_ = UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd_) throwError(errno, "cannot create a temporary file");
    path_ = std::move(pattern);
  }

  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write(std::string_view bytes) {
    writeAll(fd_.get(), bytes);
    syncDescriptor(fd_.get(), "cannot flush the temporary file");
    // mkostemp gave 0600 less the umask; the file must end exactly 0600.
    if (::fchmod(fd_.get(), S_IRUSR | S_IWUSR) != 0) {
      throwError(errno, "cannot set the temporary file's mode");
    }
    if (const int error = fd_.close(); error != 0) throwError(error, "cannot close the temporary file");
  }

  void renameOver(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      throwError(errno, "cannot replace the file");
    }
    path_.clear();
  }

private:
  UniqueFd fd_;
  std::string path_;
};

}  // namespace

void createPrivateDirectories(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const std::filesystem::path& part : folder) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), S_IRWXU) == 0) {
      // The umask may have taken bits away; the folder must end exactly 0700.
      if (::chmod(prefix.c_str(), S_IRWXU) != 0) {
        throwError(errno, "cannot set the folder's mode");
      }
      continue;
    }
    const int error = errno;
    // Also covers an existing folder that we may not write into (EACCES, EROFS).
    if (!isDirectory(prefix)) {
      throwError(error == EEXIST ? ENOTDIR : error, "cannot create the folder");
    }
  }
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  TemporaryFile temporary(file);
  temporary.write(bytes);
  temporary.renameOver(file);
  const std::filesystem::path folder = file.parent_path();
  syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
}

}  // namespace lockcore
