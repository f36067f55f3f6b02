#pragma once

#include "TessaryBase/DeviceEntry.h"
#include "TessaryBase/ImagePath.h"
#include "TessaryBase/MountPoint.h"
#include "TessaryBase/PropertyList.h"

#include <optional>
#include <string>
#include <vector>

namespace diskimage {

// An image mounted by this tool, recovered from the mount table alone: there is no state file to
// go stale after a crash, and a mount whose daemon died still counts until it is detached.
struct AttachedImage {
  int mountId = 0;
  tessarybase::ImagePath imagePath;
  tessarybase::MountPoint mountPoint;

  // The devices the listing names: /dev/diskN for the image and /dev/diskNs1 for its volume,
  // N being the mount's id.
  tessarybase::DeviceEntry device() const;
  tessarybase::DeviceEntry volumeDevice() const;
};

// The mount's source name for an image: a marker and the percent-encoded canonical image path.
// The kernel's source field turns a comma into "_" and gocryptfs's own default is the store
// path, so neither could name the image without doubt; this name has no comma, space or
// backslash and decodes to exactly one path. Throws ToolError when the path is too long for the
// kernel's mount options.
std::string mountName(const tessarybase::ImagePath& canonicalImage);

// Every attached image, in mount-table order.
std::vector<AttachedImage> attachedImages();

std::optional<AttachedImage> findAttached(const tessarybase::ImagePath& canonicalImage);
std::optional<AttachedImage> findAttached(int mountId);

// The "system-entities" array of the listing: the image's device, then its volume with the mount
// point.
tessarybase::PropertyList systemEntities(const AttachedImage& image);

}  // namespace diskimage
