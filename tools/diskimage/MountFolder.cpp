/*
 * Finds and creates the folder a volume is mounted on, normally under Vaults in the home folder,
 * and removes it after an unmount or when it is not kept. The volume name becomes a folder name
 * without control characters or slashes, cut to the filesystem's name limit and numbered on
 * collision. An empty folder the user owns that is not a mount point is taken over instead of
 * skipped.
 */
#include "MountFolder.h"

#include "Fuse.h"
#include "TessaryBase/HomeFolder.h"
#include "TessaryBase/Utf8.h"
#include "ToolError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

namespace diskimage {
namespace {

constexpr std::string_view kVaultsFolder = "Vaults";
// Up to 9999 names are tried: "Name", "Name 2", … "Name 9999".
constexpr unsigned kMaximumNumber = 9999;

bool isUnsafe(std::string_view character) {
  if (character.size() == 1) {
    const auto byte = static_cast<unsigned char>(character[0]);
    // C0 controls, DEL and "/" are refused; one-byte characters cover all of them.
    return byte < 0x20 || byte == 0x7F || byte == '/';
  }
  // C1 control characters, U+0080 to U+009F.
  return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
         static_cast<unsigned char>(character[1]) < 0xA0;
}

std::string safeName(std::string_view volumeName) {
  std::string name;
  for (std::size_t at = 0; at < volumeName.size();) {
    // A length of 0 marks an invalid byte: it becomes "_" and the scan moves on one byte.
    const std::size_t length = tessarybase::utf8::sequenceLength(volumeName, at);
    if (length == 0) {
      name += '_';
      ++at;
      continue;
    }
    const std::string_view character = volumeName.substr(at, length);
    if (isUnsafe(character)) {
      name += '_';
    } else {
      name += character;
    }
    at += length;
  }
  // An empty volume name, or one that held nothing, still gives "_".
  if (name.empty()) name.push_back('_');
  // A leading dot would hide the folder; it also keeps the name from ever being "." or "..".
  if (name.front() == '.') name.front() = '_';
  return name;
}

// The safe name cut to fit `maximumBytes` together with " number" for every number above 1.
std::string numberedName(const std::string& safeName, unsigned number, std::size_t maximumBytes) {
  const std::string suffix = number > 1 ? std::string(" ").append(std::to_string(number)) : std::string();
  // Example: number 3 with a limit of 255 gives the suffix " 3", so the name is cut to 253 bytes
  // before it is added.
  return std::string(tessarybase::utf8::prefix(safeName, maximumBytes - suffix.size())) + suffix;
}

// An empty folder of the user's that is not a mount point: what a crash leaves of a mount folder.
bool isEmptyLeftover(const std::filesystem::path& folder, dev_t parentDevice) {
  struct stat status {};
  // lstat keeps a link from counting; a device other than the parent's means something is mounted
  // there.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_dev != parentDevice ||
      status.st_uid != ::geteuid()) {
    return false;
  }
  std::error_code error;
  // An error while listing counts as not empty.
  return std::filesystem::is_empty(folder, error) && !error;
}

void makePrivate(const std::filesystem::path& folder) {
  if (::chmod(folder.c_str(), 0700) != 0) throwSystemError({"cannot set the mode of ", quotedPath(folder)}, errno);
}

}  // namespace

std::filesystem::path MountFolder::vaultsFolder() {
  const std::optional<std::filesystem::path> home = tessarybase::homeFolder();
  if (!home) throw ToolError("cannot find the home folder");
  std::filesystem::path folder = *home / kVaultsFolder;
  // An existing entry is accepted here; is_directory then refuses one that is not a folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throwSystemError({"cannot create ", quotedPath(folder)}, errno);
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) throw ToolError({quotedPath(folder), " is not a folder"});
  return folder;
}

MountFolder MountFolder::make(const std::filesystem::path& parent, std::string_view volumeName) {
  struct stat parentStatus {};
  if (::stat(parent.c_str(), &parentStatus) != 0) throwSystemError({"cannot open ", quotedPath(parent)}, errno);
  // Some filesystems (an encrypted home, for one) allow shorter names than NAME_MAX.
  const long nameLimit = ::pathconf(parent.c_str(), _PC_NAME_MAX);
  // Example: a limit of 143 is used as is; -1 (unknown), 16 or less, or NAME_MAX and above all
  // give NAME_MAX.
  const std::size_t maximumBytes =
      nameLimit > 16 && nameLimit < NAME_MAX ? static_cast<std::size_t>(nameLimit) : NAME_MAX;
  const std::string name = safeName(volumeName);
  for (unsigned number = 1; number <= kMaximumNumber; ++number) {
    std::filesystem::path candidate = parent / numberedName(name, number, maximumBytes);
    // mkdir claims the name atomically; on EEXIST only an empty leftover is reused, otherwise the
    // next number is tried.
    if (::mkdir(candidate.c_str(), 0700) != 0) {
      const int error = errno;
      if (error != EEXIST) throwSystemError({"cannot create ", quotedPath(candidate)}, error);
      if (!isEmptyLeftover(candidate, parentStatus.st_dev)) continue;
    }
    MountFolder folder(std::move(candidate));
    // Set again because mkdir's mode passed through the umask.
    makePrivate(folder.path_);
    return folder;
  }
  throw ToolError({"no free folder name for the volume in ", quotedPath(parent)});
}

void MountFolder::unmount(const tessarybase::MountPoint& mountPoint) {
  // fuse::unmount throws when the unmount fails, so the folder is removed only once nothing is
  // mounted there; rmdir's result is ignored.
  fuse::unmount(mountPoint);
  ::rmdir(mountPoint.value().c_str());
}

MountFolder::~MountFolder() {
  // rmdir removes only an empty folder, so a folder that still holds anything stays.
  if (!kept_) ::rmdir(path_.c_str());
}

}  // namespace diskimage
