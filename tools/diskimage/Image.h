#pragma once

#include "TessaryBase/ImagePath.h"
#include "TessaryBase/SecretBuffer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace diskimage {

// A disk image: a folder NAME.sparsebundle holding Info.plist (format version, volume name, the
// size asked for, the encryption) and data/, the gocryptfs store. The size is recorded, not
// enforced: the store grows with its contents.
class Image {
public:
  static constexpr std::string_view kSuffix = ".sparsebundle";
  static constexpr std::size_t kMaximumVolumeNameBytes = 255;

  // The image at path, a link to it followed. Throws ToolError when nothing is there or it is
  // not an image. What is in the folder is checked through its descriptor and never through a
  // link, so a FIFO or a link put inside cannot stall the tool or lead it elsewhere.
  static Image open(const std::string& path);

  // Makes a new image at path, which must end in ".sparsebundle" and not exist yet, and leaves
  // it detached. When anything fails, nothing is left at path.
  static Image create(const std::string& path, const std::string& volumeName, std::uint64_t sizeGB,
                      const tessarybase::SecretBuffer& password);

  // The canonical path: absolute, symbolic links resolved.
  tessarybase::ImagePath path() const { return tessarybase::ImagePath(folder_.native()); }
  const std::string& volumeName() const noexcept { return volumeName_; }
  std::filesystem::path store() const { return folder_ / kStoreFolder; }

private:
  static constexpr const char* kStoreFolder = "data";

  Image(std::filesystem::path folder, std::string volumeName)
      : folder_(std::move(folder)), volumeName_(std::move(volumeName)) {}

  std::filesystem::path folder_;
  std::string volumeName_;
};

}  // namespace diskimage
