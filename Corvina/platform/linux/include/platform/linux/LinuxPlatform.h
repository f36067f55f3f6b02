#pragma once

#include "platform/PlatformServices.h"

namespace corvina {

// The Linux implementation of every platform service, as the application runs with them. Call
// on the main thread once the application object exists.
PlatformServices makeLinuxPlatformServices();

}  // namespace corvina
