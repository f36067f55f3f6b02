#include "LockCore/ImageInfo.h"

#include "LockCore/VaultError.h"
#include "TessaryBase/PropertyList.h"
#include "TessaryBase/Utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>

namespace lockcore {

using tessarybase::ImagePath;

namespace {

using tessarybase::arrayOf;
using tessarybase::entry;
using tessarybase::stringValue;

[[noreturn]] void throwInvalidResponse() { throw VaultError(VaultError::invalidResponse); }

// ^/dev/disk[0-9]+(s[0-9]+)*$ : a whole disk followed by any depth of slices.
bool isDeviceNode(std::string_view text) {
  constexpr std::string_view prefix = "/dev/disk";
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  const auto takeNumber = [&text] {
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    text.remove_prefix(digits);
    return digits != 0;
  };
  if (!takeNumber()) return false;
  while (!text.empty()) {
    if (text.front() != 's') return false;
    text.remove_prefix(1);
    if (!takeNumber()) return false;
  }
  return true;
}

Attachment attachmentOf(plist_t image) {
  std::optional<std::string> imagePath = stringValue(entry(image, "image-path"));
  const auto entities = arrayOf(entry(image, "system-entities"), PLIST_DICT);
  if (!imagePath || !entities) throwInvalidResponse();

  Attachment attachment;
  for (const plist_t entity : *entities) {
    if (auto device = stringValue(entry(entity, "dev-entry"))) {
      if (!isDeviceNode(*device)) throwInvalidResponse();
      attachment.devices.emplace_back(std::move(*device));
    }
    if (auto mountPoint = stringValue(entry(entity, "mount-point"))) {
      attachment.mountPoints.emplace_back(std::move(*mountPoint));
    }
  }
  if (attachment.devices.empty()) throwInvalidResponse();
  attachment.imagePath = ImageInfo::canonical(ImagePath(std::move(*imagePath)));
  return attachment;
}

// The form two paths are compared in: NFC, so that precomposed and decomposed spellings of a
// name are equal. Bytes that are not UTF-8 are compared as they are.
std::string comparisonForm(std::string_view path) {
  if (std::ranges::all_of(path, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
    return std::string(path);  // ASCII is its own NFC
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || path.size() > INT32_MAX || !tessarybase::utf8::isValid(path)) return std::string(path);
  const icu::UnicodeString normalized = nfc->normalize(
      icu::UnicodeString::fromUTF8(icu::StringPiece(path.data(), static_cast<std::int32_t>(path.size()))), status);
  if (U_FAILURE(status)) return std::string(path);
  std::string result;
  normalized.toUTF8String(result);
  return result;
}

// Whether no attachment can be the image at path, told from the last names alone, which is exact:
// resolving a path changes its last name only when that is a link or a dot entry. Spares the
// resolution of every component for the many vaults of a list that are not attached.
bool lastNameRulesOut(const ImagePath& path, std::span<const Attachment> attachments) {
  const std::string name = std::filesystem::path(path.value()).filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  const std::string wanted = comparisonForm(name);
  const bool named = std::ranges::any_of(attachments, [&wanted](const Attachment& attachment) {
    return comparisonForm(std::filesystem::path(attachment.imagePath.value()).filename().string()) == wanted;
  });
  if (named) return false;
  struct stat status {};
  return ::lstat(path.value().c_str(), &status) != 0 || !S_ISLNK(status.st_mode);
}

// Canonically equivalent spellings name one image, as a name typed either way means the same
// folder; but a filesystem here may hold both spellings as two folders, and those are two images.
bool areTwoExistingFolders(const ImagePath& first, const ImagePath& second) {
  struct stat one {};
  struct stat other {};
  return ::stat(first.value().c_str(), &one) == 0 && ::stat(second.value().c_str(), &other) == 0 &&
         (one.st_dev != other.st_dev || one.st_ino != other.st_ino);
}

}  // namespace

std::vector<Attachment> ImageInfo::parse(std::span<const std::uint8_t> output) {
  const tessarybase::PropertyList list = tessarybase::PropertyList::read(output);
  const auto images = arrayOf(entry(list.root(), "images"), PLIST_DICT);
  if (!images) throwInvalidResponse();
  std::vector<Attachment> attachments;
  attachments.reserve(images->size());
  std::ranges::transform(*images, std::back_inserter(attachments), attachmentOf);
  return attachments;
}

std::vector<Attachment> ImageInfo::matching(const ImagePath& path, std::span<const Attachment> attachments) {
  if (attachments.empty() || lastNameRulesOut(path, attachments)) return {};
  const ImagePath resolved = canonical(path);
  const std::string wanted = comparisonForm(resolved.value());
  std::vector<Attachment> matches;
  std::ranges::copy_if(attachments, std::back_inserter(matches), [&](const Attachment& attachment) {
    if (attachment.imagePath == resolved) return true;
    return comparisonForm(attachment.imagePath.value()) == wanted &&
           !areTwoExistingFolders(attachment.imagePath, resolved);
  });
  return matches;
}

ImagePath ImageInfo::canonical(const ImagePath& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path.value()), error);
  if (error) absolute = fs::path(path.value());
  // Resolves links in the part that exists, like the kernel would, and folds the rest by name.
  fs::path resolved = fs::weakly_canonical(absolute, error);
  // A component that cannot be examined (no permission, a link loop): fold by name alone.
  if (error) resolved = absolute.lexically_normal();
  std::string result = resolved.native();
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return ImagePath(std::move(result));
}

}  // namespace lockcore
