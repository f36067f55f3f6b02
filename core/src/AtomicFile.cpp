#include "LockCore/AtomicFile.h"

#include "LockCore/OwnFolder.h"
#include "TessaryBase/FileSync.h"
#include "TessaryBase/FolderEntries.h"
#include "TessaryBase/SystemError.h"
#include "TessaryBase/UniqueFd.h"
#include "TessaryBase/WriteAll.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace lockcore {

using tessarybase::throwErrno;
using tessarybase::UniqueFd;

namespace {

bool isDirectory(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkostemp replaces these with letters and digits.
constexpr std::string_view kTemporarySuffix = "XXXXXX";

// ".NAME." for the target NAME; a temporary file's name goes on with kTemporarySuffix.
std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().native() + "."; }

bool isTemporaryName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporarySuffix.size()) return false;
  name.remove_prefix(prefix.size());
  return std::ranges::all_of(name, [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
  });
}

// Letters and digits, as mkostemp would put in place of kTemporarySuffix.
std::string randomSuffix() {
  static constexpr std::string_view kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, kTemporarySuffix.size()> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throwErrno(errno, "cannot name a temporary file");
  }
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kCharacters[byte % kCharacters.size()];
  return suffix;
}

// A new file beside the target, created exclusively and 0600 so it is never readable by others,
// even for a moment. Removed again unless it has been renamed into place. Everything goes
// through the folder's descriptor: mkostemp would look the folder up by name once more.
class TemporaryFile {
public:
  TemporaryFile(const OwnFolder& folder, const std::filesystem::path& target) : folder_(folder.fd()) {
    const std::string prefix = temporaryPrefix(target);
    for (int attempt = 1; !fd_; ++attempt) {
      name_ = prefix + randomSuffix();
      fd_ = UniqueFd(::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
      if (!fd_ && (errno != EEXIST || attempt == kNameAttempts)) {
        const int error = errno;
        name_.clear();
        throwErrno(error, "cannot create a temporary file");
      }
    }
  }

  ~TemporaryFile() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write(std::string_view bytes) {
    tessarybase::writeAll(fd_.get(), bytes, "cannot write the temporary file");
    tessarybase::syncFile(fd_.get(), "cannot flush the temporary file");
    // Created 0600 less the umask; the file must end exactly 0600.
    if (::fchmod(fd_.get(), S_IRUSR | S_IWUSR) != 0) {
      throwErrno(errno, "cannot set the temporary file's mode");
    }
    if (const int error = fd_.close(); error != 0) throwErrno(error, "cannot close the temporary file");
  }

  void renameOver(const std::filesystem::path& target) {
    if (::renameat(folder_, name_.c_str(), folder_, target.filename().c_str()) != 0) {
      throwErrno(errno, "cannot replace the file");
    }
    name_.clear();
  }

private:
  // Names are 62^6 to one against a clash; this many in a row mean something else is wrong.
  static constexpr int kNameAttempts = 100;

  int folder_;
  UniqueFd fd_;
  std::string name_;
};

}  // namespace

void createPrivateDirectories(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const std::filesystem::path& part : folder) {
    prefix /= part;
    if (::mkdir(prefix.c_str(), S_IRWXU) == 0) {
      // The umask may have taken bits away; the folder must end exactly 0700.
      if (::chmod(prefix.c_str(), S_IRWXU) != 0) {
        throwErrno(errno, "cannot set the folder's mode");
      }
      continue;
    }
    const int error = errno;
    // Also covers an existing folder that we may not write into (EACCES, EROFS).
    if (!isDirectory(prefix)) {
      throwErrno(error == EEXIST ? ENOTDIR : error, "cannot create the folder");
    }
  }
  // Whether just made or found, it is where the files go: only the user's own will do.
  const OwnFolder checked(folder);
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  const OwnFolder folder(file.parent_path());
  TemporaryFile temporary(folder, file);
  temporary.write(bytes);
  temporary.renameOver(file);
  tessarybase::syncFolder(folder.fd(), "cannot flush the folder");
}

std::vector<std::string> removeLeftoverTemporaries(const std::filesystem::path& file) {
  // The descriptor anchors what is done to the entries; in a folder others control, nothing is.
  std::optional<OwnFolder> folder;
  try {
    folder.emplace(file.parent_path());
  } catch (const std::system_error& error) {
    if (error.code() == std::errc::no_such_file_or_directory || error.code() == std::errc::not_a_directory) return {};
    throw;
  }
  const std::string prefix = temporaryPrefix(file);
  std::vector<std::string> removed;
  for (const std::string& name : tessarybase::folderEntryNames(folder->fd())) {
    if (!isTemporaryName(name, prefix)) continue;
    struct stat status {};
    if (::fstatat(folder->fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    // Through the folder's descriptor and without following anything: swapped for a link, only
    // the link would go; swapped for a folder, the call fails.
    if (::unlinkat(folder->fd(), name.c_str(), 0) != 0) {
      if (errno == ENOENT) continue;
      throwErrno(errno, "cannot remove a leftover temporary file");
    }
    removed.push_back(name);
  }
  return removed;
}

}  // namespace lockcore
