#include "LockCore/AtomicFile.h"

#include "TessaryBase/FileSync.h"
#include "TessaryBase/FolderEntries.h"
#include "TessaryBase/SystemError.h"
#include "TessaryBase/UniqueFd.h"
#include "TessaryBase/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

// A new file beside the target, created exclusively and 0600 so it is never readable by others,
// even for a moment. Removed again unless it has been renamed into place.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    std::string pattern = (target.parent_path() / (temporaryPrefix(target) + std::string(kTemporarySuffix))).native();
    fd_ = UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd_) throwErrno(errno, "cannot create a temporary file");
    path_ = std::move(pattern);
  }

  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write(std::string_view bytes) {
    tessarybase::writeAll(fd_.get(), bytes, "cannot write the temporary file");
    tessarybase::syncFile(fd_.get(), "cannot flush the temporary file");
    // mkostemp gave 0600 less the umask; the file must end exactly 0600.
    if (::fchmod(fd_.get(), S_IRUSR | S_IWUSR) != 0) {
      throwErrno(errno, "cannot set the temporary file's mode");
    }
    if (const int error = fd_.close(); error != 0) throwErrno(error, "cannot close the temporary file");
  }

  void renameOver(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      throwErrno(errno, "cannot replace the file");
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
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  TemporaryFile temporary(file);
  temporary.write(bytes);
  temporary.renameOver(file);
  const std::filesystem::path folder = file.parent_path();
  tessarybase::syncFolder(folder.empty() ? std::filesystem::path(".") : folder, "cannot flush the folder");
}

std::vector<std::string> removeLeftoverTemporaries(const std::filesystem::path& file) {
  const std::filesystem::path parent = file.parent_path();
  // The descriptor anchors what is done to the entries.
  const UniqueFd folder(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throwErrno(errno, "cannot open the folder");
  }
  const std::string prefix = temporaryPrefix(file);
  std::vector<std::string> removed;
  for (const std::string& name : tessarybase::folderEntryNames(folder.get())) {
    if (!isTemporaryName(name, prefix)) continue;
    struct stat status {};
    if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    // Through the folder's descriptor and without following anything: swapped for a link, only
    // the link would go; swapped for a folder, the call fails.
    if (::unlinkat(folder.get(), name.c_str(), 0) != 0) {
      if (errno == ENOENT) continue;
      throwErrno(errno, "cannot remove a leftover temporary file");
    }
    removed.push_back(name);
  }
  return removed;
}

}  // namespace lockcore
