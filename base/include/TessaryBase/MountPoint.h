#pragma once

#include "TessaryBase/Tagged.h"

#include <string>

namespace tessarybase {

// The folder a volume is mounted at.
using MountPoint = Tagged<std::string, struct MountPointRole>;

}  // namespace tessarybase
