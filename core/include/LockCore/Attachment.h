#pragma once

#include "TessaryBase/DeviceEntry.h"
#include "TessaryBase/ImagePath.h"
#include "TessaryBase/MountPoint.h"

#include <vector>

namespace lockcore {

// One attached disk image: its canonical path, its device nodes (never empty; the first one is
// the one to detach) and the mount points of its volumes (possibly none).
struct Attachment {
  tessarybase::ImagePath imagePath;
  std::vector<tessarybase::DeviceEntry> devices;
  std::vector<tessarybase::MountPoint> mountPoints;

  friend bool operator==(const Attachment&, const Attachment&) = default;
};

}  // namespace lockcore
