#pragma once

#include "TessaryBase/Tagged.h"

#include <string_view>

namespace lockcore {

struct CurrentPasswordRole;

// The password in use, where a call also takes the one to replace it. A type of its own, so that
// the two passwords of a change cannot be swapped unnoticed. The model holds the typed text in the
// same role, as Tagged<QString, CurrentPasswordRole>.
using CurrentPassword = tessarybase::Tagged<std::string_view, CurrentPasswordRole>;

}  // namespace lockcore
