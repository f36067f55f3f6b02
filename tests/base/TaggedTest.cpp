#include "TessaryBase/DeviceEntry.h"
#include "TessaryBase/ImagePath.h"
#include "TessaryBase/MountPoint.h"

#include <string>
#include <type_traits>

namespace {

using tessarybase::DeviceEntry;
using tessarybase::ImagePath;
using tessarybase::MountPoint;

// A plain string takes a role only when named, and a value of one role never passes for another.
static_assert(!std::is_convertible_v<std::string, ImagePath>);
static_assert(!std::is_convertible_v<const char*, MountPoint>);
static_assert(!std::is_constructible_v<ImagePath, MountPoint>);
static_assert(!std::is_constructible_v<MountPoint, ImagePath>);
static_assert(!std::is_constructible_v<DeviceEntry, MountPoint>);
static_assert(!std::is_constructible_v<ImagePath, DeviceEntry>);

}  // namespace
