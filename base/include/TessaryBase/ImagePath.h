#pragma once

#include "TessaryBase/Tagged.h"

#include <string>

namespace tessarybase {

// The path of a disk image, as the vault engine and the disk-image tool pass it.
using ImagePath = Tagged<std::string, struct ImagePathRole>;

}  // namespace tessarybase
