/*
 * Names each image's mount with a marker followed by the image path, percent-encoded, then reads
 * the mount table back to rebuild the attachments from it. Only gocryptfs mounts carrying the
 * marker and made by the current effective user are kept, and their source is decoded back to the
 * image path. attachedImages and both findAttached overloads reread the whole table on every call;
 * systemEntities turns one result into the listing's array. The device names are built from the
 * mount id alone.
 */
#include "Attachments.h"

#include "Gocryptfs.h"
#include "TessaryBase/MountTable.h"
#include "ToolError.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace diskimage {
namespace {

// Every mount name starts with this marker, and a source without it is never taken as one of the
// tool's images.
constexpr std::string_view kMarker = "tessary-image:";
// The kernel takes at most one page of mount options, and the name shares it with the options
// FUSE adds.
constexpr std::size_t kMaximumMountNameBytes = 3584;
// Upper-case digits only; the decoder looks digits up in this same string, so lower-case escapes
// are rejected.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Bytes kept as they are: everything printable but the characters that mount options, the
// mount table or this encoding give a meaning to. UTF-8 beyond ASCII is kept, which keeps names
// short.
bool isKept(unsigned char byte) {
  // Percent, comma, backslash, equals sign and both quote marks.
  constexpr std::string_view kSpecial = "%,\\=\"'";
  // Space and every control byte below it, and DEL, are escaped; bytes from 0x80 upward pass
  // through.
  return byte > 0x20 && byte != 0x7F && kSpecial.find(static_cast<char>(byte)) == std::string_view::npos;
}

std::string percentEncode(std::string_view text) {
  std::string encoded;
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    if (isKept(byte)) {
      encoded += character;
    } else {
      encoded += '%';
      // A space, 0x20, becomes "%20", and a comma, 0x2C, becomes "%2C".
      encoded += kHexDigits[byte >> 4U];
      encoded += kHexDigits[byte & 0x0FU];
    }
  }
  return encoded;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte != '%') {
      // A raw byte that the encoder would have escaped makes the whole name invalid, so only names
      // this encoder can produce will decode.
      if (!isKept(byte)) return std::nullopt;
      decoded += text[at];
      continue;
    }
    // A percent sign needs two digits after it: "ab%2" fails here because at + 2 reaches the end.
    if (at + 2 >= text.size()) return std::nullopt;
    const std::size_t high = kHexDigits.find(text[at + 1]);
    const std::size_t low = kHexDigits.find(text[at + 2]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    // "%2C" gives 2 << 4 | 12 = 44, a comma.
    decoded += static_cast<char>(high << 4U | low);
    at += 2;
  }
  return decoded;
}

// FUSE records who mounted a filesystem as its user_id option.
bool isMountedByThisUser(const tessarybase::Mount& mount) {
  // Compares against the effective user id, the id under which the process creates its mounts.
  const std::string option = std::string("user_id=").append(std::to_string(::geteuid()));
  std::string_view options = mount.superOptions;
  while (!options.empty()) {
    // Splits the options on commas; the last option runs to the end of the string.
    const std::size_t end = std::min(options.find(','), options.size());
    if (options.substr(0, end) == option) return true;
    // The min stops the cut from going past the end after the last option.
    options.remove_prefix(std::min(end + 1, options.size()));
  }
  return false;
}

// Another user's vault is not this user's to open or close: FUSE keeps everyone else out of it.
std::optional<AttachedImage> attachedImage(const tessarybase::Mount& mount) {
  // Three filters: the gocryptfs filesystem type, the marker at the start of the source, and a
  // mount made by this user.
  if (mount.type != gocryptfs::kFilesystemType || !mount.source.starts_with(kMarker) || !isMountedByThisUser(mount)) {
    return std::nullopt;
  }
  auto imagePath = percentDecode(std::string_view(mount.source).substr(kMarker.size()));
  // Rejects a source that fails to decode or whose decoded path is not absolute.
  if (!imagePath || !imagePath->starts_with('/')) return std::nullopt;
  return AttachedImage{mount.id, tessarybase::ImagePath(std::move(*imagePath)), mount.mountPoint};
}

template <class Predicate>
std::optional<AttachedImage> findAttachedIf(Predicate predicate) {
  // Reads the table afresh each time, so the result reflects mounts made or removed since the last
  // call.
  std::vector<AttachedImage> images = attachedImages();
  const auto found = std::find_if(images.begin(), images.end(), predicate);
  if (found == images.end()) return std::nullopt;
  return std::move(*found);
}

}  // namespace

tessarybase::DeviceEntry AttachedImage::device() const {
  // A mount id of 57 gives /dev/disk57, and volumeDevice then gives /dev/disk57s1.
  return tessarybase::DeviceEntry("/dev/disk" + std::to_string(mountId));
}

tessarybase::DeviceEntry AttachedImage::volumeDevice() const {
  return tessarybase::DeviceEntry(device().value() + "s1");
}

std::string mountName(const tessarybase::ImagePath& canonicalImage) {
  std::string name = std::string(kMarker) + percentEncode(canonicalImage.value());
  // The limit applies after encoding, so each escaped byte counts as three.
  if (name.size() > kMaximumMountNameBytes) throw ToolError("the image path is too long to attach");
  return name;
}

std::vector<AttachedImage> attachedImages() {
  std::vector<AttachedImage> images;
  for (const tessarybase::Mount& mount : tessarybase::readMountTable()) {
    if (auto image = attachedImage(mount)) images.push_back(std::move(*image));
  }
  return images;
}

std::optional<AttachedImage> findAttached(const tessarybase::ImagePath& canonicalImage) {
  // Compares whole paths, so callers must pass the canonical path the mount name was made from.
  return findAttachedIf([&](const AttachedImage& image) { return image.imagePath == canonicalImage; });
}

std::optional<AttachedImage> findAttached(int mountId) {
  return findAttachedIf([&](const AttachedImage& image) { return image.mountId == mountId; });
}

// The disk entry comes first; the volume entry follows and alone carries the mount point.
tessarybase::PropertyList systemEntities(const AttachedImage& image) {
  using tessarybase::PropertyList;
  PropertyList entities = PropertyList::array();
  PropertyList disk = PropertyList::dictionary();
  disk.set("dev-entry", PropertyList::string(image.device().value()));
  entities.append(std::move(disk));
  PropertyList volume = PropertyList::dictionary();
  volume.set("dev-entry", PropertyList::string(image.volumeDevice().value()));
  volume.set("mount-point", PropertyList::string(image.mountPoint.value()));
  entities.append(std::move(volume));
  return entities;
}

}  // namespace diskimage
