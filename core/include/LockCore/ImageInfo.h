#pragma once

#include "LockCore/Attachment.h"
#include "TessaryBase/ImagePath.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lockcore {

// Reads the disk-image tool's list of attached images and matches image paths against it.
struct ImageInfo {
  ImageInfo() = delete;

  // XML or binary property list. Bytes that are not a property list: tessarybase::PropertyListError.
  // A structural fault anywhere: VaultError::invalidResponse, and no partial list.
  static std::vector<Attachment> parse(std::span<const std::uint8_t> output);

  // The attachments whose image path equals the canonical form of path (after NFC), in order;
  // two spellings that lead to two existing folders stay apart.
  static std::vector<Attachment> matching(const tessarybase::ImagePath& path, std::span<const Attachment> attachments);

  // Absolute, "." and ".." folded, symbolic links resolved along the existing part, no
  // trailing slash. A relative path is taken from the working directory.
  static tessarybase::ImagePath canonical(const tessarybase::ImagePath& path);
};

}  // namespace lockcore
