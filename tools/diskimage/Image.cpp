/*
 * Opens and creates disk images, each a folder with an Info.plist and a gocryptfs store in data/.
 * Opening goes through a descriptor of the folder: the plist must carry the format version, a
 * non-empty volume name, a size and the encryption, and data/ must be a real folder holding a
 * store. Creating checks the path and name, refuses a parent other users can change, then makes
 * the folder, the store and the plist in that order and syncs the folder and its parent. A guard
 * removes the half-made image unless every step succeeded.
 */
#include "Image.h"

#include "Gocryptfs.h"
#include "TessaryBase/FileSync.h"
#include "TessaryBase/PropertyList.h"
#include "TessaryBase/RegularFile.h"
#include "TessaryBase/SharedFolder.h"
#include "TessaryBase/UniqueFd.h"
#include "TessaryBase/Utf8.h"
#include "TessaryBase/WriteAll.h"
#include "ToolError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace diskimage {

using tessarybase::entry;
using tessarybase::PropertyList;
using tessarybase::readRegularFileIfPresent;
using tessarybase::stringValue;
using tessarybase::UniqueFd;
using tessarybase::unsignedValue;

namespace {

constexpr const char* kInfoFile = "Info.plist";
// A larger Info.plist fails the read with file_too_large, which isUnusable counts, so the folder
// is then not an image.
constexpr std::size_t kMaximumInfoBytes = std::size_t{64} * 1024;
// open accepts only this version; any other value is not an image.
constexpr std::uint64_t kFormatVersion = 1;
constexpr std::string_view kEncryption = "AES-256";

namespace key {
constexpr const char* formatVersion = "format-version";
constexpr const char* volumeName = "volume-name";
constexpr const char* sizeGigabytes = "size-gigabytes";
constexpr const char* encryption = "encryption";
}  // namespace key

[[noreturn]] void throwNotAnImage(const std::filesystem::path& path) {
  throw ToolError({quotedPath(path), " is not a disk image"});
}

void makeFolder(const std::filesystem::path& folder) {
  // EEXIST is told apart because create requires that nothing be at the path yet.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int error = errno;
    if (error == EEXIST) throw ToolError({"something already exists at ", quotedPath(folder)});
    throwSystemError({"cannot create ", quotedPath(folder)}, error);
  }
}

// A half-made image is removed by its name. Where another user can rename the folder's entries,
// that name could meanwhile lead to another of the user's folders, which would then be removed.
void refuseSharedFolder(const std::filesystem::path& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) throwSystemError({"cannot examine ", quotedPath(folder)}, errno);
  if (tessarybase::othersCanChangeEntries(status, ::geteuid())) {
    throw ToolError({"another user can change ", quotedPath(folder), ", so no image is made there"});
  }
}

// The umask may have taken more than the group and other bits.
void makeOwnerOnly(const std::filesystem::path& folder) {
  if (::chmod(folder.c_str(), 0700) != 0) throwSystemError({"cannot set the mode of ", quotedPath(folder)}, errno);
}

void writeNewFile(const std::filesystem::path& file, std::string_view contents) {
  // O_EXCL makes an existing file, or a link left in its place, an error instead of being written
  // through.
  const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) throwSystemError({"cannot create ", quotedPath(file)}, errno);
  const std::string what = "cannot write " + quotedPath(file);
  tessarybase::writeAll(fd.get(), contents, what);
  // The contents reach the disk before the folders are synced, so the entry saved never names an
  // empty file.
  tessarybase::syncFile(fd.get(), what);
}

// The four entries open reads back and checks.
PropertyList infoDictionary(const std::string& volumeName, std::uint64_t sizeGB) {
  PropertyList info = PropertyList::dictionary();
  info.set(key::formatVersion, PropertyList::unsignedInteger(kFormatVersion));
  info.set(key::volumeName, PropertyList::string(volumeName));
  info.set(key::sizeGigabytes, PropertyList::unsignedInteger(sizeGB));
  info.set(key::encryption, PropertyList::string(std::string(kEncryption)));
  return info;
}

// A link (a dangling one too), a folder, a special file or a file too large is not the file asked
// for. Any other failure (no permission, a failed read) is an error of its own.
bool isUnusable(const std::error_code& error) {
  return error == std::errc::too_many_symbolic_link_levels || error == std::errc::is_a_directory ||
         error == std::errc::invalid_argument || error == std::errc::no_such_device_or_address ||
         error == std::errc::no_such_device || error == std::errc::file_too_large;
}

// The image's Info.plist, a regular file of bounded size in the image folder, read without
// blocking and never through a link; none when it is not there or not a property list.
std::optional<PropertyList> readInfo(int image) {
  std::optional<std::string> bytes;
  try {
    // An error that isUnusable accepts leaves bytes empty, so a link, FIFO or oversized plist
    // makes the folder not an image.
    bytes = readRegularFileIfPresent(image, kInfoFile, kMaximumInfoBytes, tessarybase::FinalLink::refuse);
  } catch (const std::system_error& error) {
    if (!isUnusable(error.code())) throwSystemError({"cannot read ", kInfoFile}, error.code().value());
  }
  if (!bytes) return std::nullopt;
  try {
    return PropertyList::read(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  } catch (const tessarybase::PropertyListError&) {
    return std::nullopt;
  }
}

// Removes a half-made image unless it was completed.
class RemoveUnlessKept {
public:
  explicit RemoveUnlessKept(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemoveUnlessKept() {
    if (kept_) return;
    std::error_code ignored;
    // Errors are ignored because this may run while an exception unwinds, and throwing here would
    // end the program.
    std::filesystem::remove_all(path_, ignored);
  }
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;

  void keep() noexcept { kept_ = true; }

private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace

Image Image::open(const std::string& path) {
  // Opened first, so the plist and store checks below go through this descriptor and not through
  // the path again.
  const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    const int error = errno;
    if (error == ENOENT) throw ToolError({"no disk image at ", quotedPath(path)});
    if (error == ENOTDIR) throwNotAnImage(path);
    throwSystemError({"cannot open ", quotedPath(path)}, error);
  }
  std::error_code error;
  // The canonical path is what path() reports and what store() is built from.
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) throw ToolError({"cannot open ", quotedPath(path), ": ", error.message()});
  const std::optional<PropertyList> info = readInfo(folder.get());
  const plist_t root = info ? info->root() : nullptr;
  const auto version = unsignedValue(entry(root, key::formatVersion));
  const auto volumeName = stringValue(entry(root, key::volumeName));
  const auto encryption = stringValue(entry(root, key::encryption));
  const auto sizeGB = unsignedValue(entry(root, key::sizeGigabytes));
  // Every check must hold: for example format-version 2, an empty volume-name or an encryption
  // other than AES-256 makes the folder not an image.
  if (version != kFormatVersion || !volumeName || volumeName->empty() || !sizeGB || encryption != kEncryption) {
    throwNotAnImage(path);
  }
  // O_NOFOLLOW refuses a data entry that is a link; isStore then looks for gocryptfs.conf through
  // this descriptor.
  const UniqueFd store(::openat(folder.get(), kStoreFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!store || !gocryptfs::isStore(store.get())) throwNotAnImage(path);
  return Image(std::move(canonical), *volumeName);
}

Image Image::create(const std::string& path, const std::string& volumeName, std::uint64_t sizeGB,
                    const tessarybase::SecretBuffer& password) {
  // "Work.sparsebundle" passes, "Work" is refused before anything is made.
  if (!path.ends_with(kSuffix)) throw ToolError({"the image path must end in ", kSuffix});
  // Example: a 256-byte name or one with invalid UTF-8 bytes is refused.
  if (volumeName.empty() || volumeName.size() > kMaximumVolumeNameBytes || !tessarybase::utf8::isValid(volumeName)) {
    throw ToolError({"the volume name must be 1 to ", std::to_string(kMaximumVolumeNameBytes), " bytes of UTF-8 text"});
  }

  const std::filesystem::path requested(path);
  std::error_code error;
  // A bare name such as "Work.sparsebundle" has no parent path, so the current folder is used; the
  // parent must already exist.
  const std::filesystem::path parent = std::filesystem::canonical(
      requested.has_parent_path() ? requested.parent_path() : std::filesystem::path("."), error);
  if (error) throw ToolError({"cannot use the folder of ", quotedPath(path), ": ", error.message()});
  refuseSharedFolder(parent);
  // Only the parent is resolved; the last component is added as given.
  Image image(parent / requested.filename(), volumeName);

  makeFolder(image.folder_);
  // Set up only after makeFolder succeeded, so a folder that already existed is never removed.
  RemoveUnlessKept cleanup(image.folder_);
  // mkdir's mode passes through the umask, so 0700 is set again explicitly.
  makeOwnerOnly(image.folder_);
  makeFolder(image.store());
  makeOwnerOnly(image.store());
  // gocryptfs needs an empty folder; the store was just made, so it is.
  gocryptfs::initialize(image.store(), password);
  writeNewFile(image.folder_ / kInfoFile, infoDictionary(volumeName, sizeGB).toXml());
  // The image folder is synced for its new entries, then the parent for the image folder's own
  // entry.
  tessarybase::syncFolder(image.folder_, "cannot save " + quotedPath(image.folder_));
  tessarybase::syncFolder(parent, "cannot save " + quotedPath(parent));
  // Reached only when every step above returned; any exception before leaves the guard to remove
  // the folder.
  cleanup.keep();
  return image;
}

}  // namespace diskimage
