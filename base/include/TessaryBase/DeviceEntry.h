#pragma once

#include "TessaryBase/Tagged.h"

#include <string>

namespace tessarybase {

// A device node the disk-image tool lists for an attached image (/dev/diskN, /dev/diskNs1).
using DeviceEntry = Tagged<std::string, struct DeviceEntryRole>;

}  // namespace tessarybase
