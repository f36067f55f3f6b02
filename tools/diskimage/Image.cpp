#include "Image.h"

#include "Gocryptfs.h"
#include "PropertyList.h"
#include "TessaryBase/FileSync.h"
#include "TessaryBase/UniqueFd.h"
#include "TessaryBase/WriteAll.h"
#include "ToolError.h"
#include "Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace diskimage {

using tessarybase::UniqueFd;

namespace {

constexpr const char* kInfoFile = "Info.plist";
constexpr std::size_t kMaximumInfoBytes = 64 * 1024;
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
  if (::mkdir(folder.c_str(), 0700) != 0) {
    const int error = errno;
    if (error == EEXIST) throw ToolError({"something already exists at ", quotedPath(folder)});
    throwSystemError({"cannot create ", quotedPath(folder)}, error);
  }
}

// The umask may have taken more than the group and other bits.
void makeOwnerOnly(const std::filesystem::path& folder) {
  if (::chmod(folder.c_str(), 0700) != 0) throwSystemError({"cannot set the mode of ", quotedPath(folder)}, errno);
}

void writeNewFile(const std::filesystem::path& file, std::string_view contents) {
  const UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) throwSystemError({"cannot create ", quotedPath(file)}, errno);
  const std::string what = "cannot write " + quotedPath(file);
  tessarybase::writeAll(fd.get(), contents, what);
  tessarybase::syncFile(fd.get(), what);
}

Plist infoDictionary(const std::string& volumeName, std::uint64_t sizeGB) {
  Plist info(plist_new_dict());
  setItem(info, key::formatVersion, Plist(plist_new_uint(kFormatVersion)));
  setItem(info, key::volumeName, Plist(plist_new_string(volumeName.c_str())));
  setItem(info, key::sizeGigabytes, Plist(plist_new_uint(sizeGB)));
  setItem(info, key::encryption, Plist(plist_new_string(std::string(kEncryption).c_str())));
  return info;
}

// Removes a half-made image unless it was completed.
class RemoveUnlessKept {
public:
  explicit RemoveUnlessKept(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemoveUnlessKept() {
    if (kept_) return;
    std::error_code ignored;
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
  const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    const int error = errno;
    if (error == ENOENT) throw ToolError({"no disk image at ", quotedPath(path)});
    if (error == ENOTDIR) throwNotAnImage(path);
    throwSystemError({"cannot open ", quotedPath(path)}, error);
  }
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) throw ToolError({"cannot open ", quotedPath(path), ": ", error.message()});
  const Plist info = readPlistFile(folder.get(), kInfoFile, kMaximumInfoBytes);
  const auto version = unsignedItem(info, key::formatVersion);
  const auto volumeName = stringItem(info, key::volumeName);
  const auto encryption = stringItem(info, key::encryption);
  if (version != kFormatVersion || !volumeName || volumeName->empty() || !unsignedItem(info, key::sizeGigabytes) ||
      encryption != kEncryption) {
    throwNotAnImage(path);
  }
  const UniqueFd store(::openat(folder.get(), kStoreFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!store || !gocryptfs::isStore(store.get())) throwNotAnImage(path);
  return Image(std::move(canonical), *volumeName);
}

Image Image::create(const std::string& path, const std::string& volumeName, std::uint64_t sizeGB,
                    const tessarybase::SecretBuffer& password) {
  if (!path.ends_with(kSuffix)) throw ToolError({"the image path must end in ", kSuffix});
  if (volumeName.empty() || volumeName.size() > kMaximumVolumeNameBytes || !utf8::isValid(volumeName)) {
    throw ToolError({"the volume name must be 1 to ", std::to_string(kMaximumVolumeNameBytes), " bytes of UTF-8 text"});
  }

  const std::filesystem::path requested(path);
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::canonical(
      requested.has_parent_path() ? requested.parent_path() : std::filesystem::path("."), error);
  if (error) throw ToolError({"cannot use the folder of ", quotedPath(path), ": ", error.message()});
  Image image(parent / requested.filename(), volumeName);

  makeFolder(image.path_);
  RemoveUnlessKept cleanup(image.path_);
  makeOwnerOnly(image.path_);
  makeFolder(image.store());
  makeOwnerOnly(image.store());
  gocryptfs::initialize(image.store(), password);
  writeNewFile(image.path_ / kInfoFile, toXml(infoDictionary(volumeName, sizeGB)));
  tessarybase::syncFolder(image.path_, "cannot save " + quotedPath(image.path_));
  tessarybase::syncFolder(parent, "cannot save " + quotedPath(parent));
  cleanup.keep();
  return image;
}

}  // namespace diskimage
