#include "LockCore/AtomicFile.h"

#include "TessaryBase/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace lockcore {

using tessarybase::UniqueFd;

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

// mkostemp replaces these with letters and digits.
constexpr std::string_view kTemporarySuffix = "XXXXXX";

// ".NAME." for the target NAME; a temporary file's name goes on with kTemporarySuffix.
std::string temporaryPrefix(const std::filesystem::path& target) {
  return "." + target.filename().native() + ".";
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporarySuffix.size()) return false;
  name.remove_prefix(prefix.size());
  return std::ranges::all_of(name, [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
  });
}

// A folder opened for reading its entries; its descriptor anchors what is done to them.
class OpenFolder {
public:
  // Throws ENOENT or ENOTDIR when there is no such folder.
  explicit OpenFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwError(errno, "cannot open the folder");
    stream_ = ::fdopendir(fd);
    if (stream_ == nullptr) {
      const int error = errno;
      ::close(fd);
      throwError(error, "cannot read the folder");
    }
  }
  ~OpenFolder() { ::closedir(stream_); }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  int fd() const noexcept { return ::dirfd(stream_); }

  // The next entry's name, or none at the end.
  std::optional<std::string> next() {
    errno = 0;
    const dirent* entry = ::readdir(stream_);
    if (entry == nullptr) {
      if (errno != 0) throwError(errno, "cannot read the folder");
      return std::nullopt;
    }
    return std::string(entry->d_name);
  }

private:
  DIR* stream_ = nullptr;
};

// A new file beside the target, created exclusively and 0600 so it is never readable by others,
// even for a moment. Removed again unless it has been renamed into place.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::string pattern = (target.parent_path() / (temporaryPrefix(target) + std::string(kTemporarySuffix))).native();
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

std::vector<std::string> removeLeftoverTemporaries(const std::filesystem::path& file) {
  std::optional<OpenFolder> folder;
  try {
    folder.emplace(file.parent_path());
  } catch (const std::system_error& error) {
    if (error.code() == std::errc::no_such_file_or_directory || error.code() == std::errc::not_a_directory) return {};
    throw;
  }
  const std::string prefix = temporaryPrefix(file);
  std::vector<std::string> removed;
  while (const std::optional<std::string> name = folder->next()) {
    if (!isTemporaryName(*name, prefix)) continue;
    struct stat status {};
    if (::fstatat(folder->fd(), name->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    // Through the folder's descriptor and without following anything: swapped for a link, only
    // the link would go; swapped for a folder, the call fails.
    if (::unlinkat(folder->fd(), name->c_str(), 0) != 0) {
      if (errno == ENOENT) continue;
      throwError(errno, "cannot remove a leftover temporary file");
    }
    removed.push_back(*name);
  }
  return removed;
}

}  // namespace lockcore
