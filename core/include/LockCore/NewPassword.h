#pragma once

#include "TessaryBase/Tagged.h"

#include <string_view>

namespace lockcore {

struct NewPasswordRole;

// The password to replace the one in use. A type of its own, so that the two passwords of a change
// cannot be swapped unnoticed. The model holds the typed text in the same role, as Tagged<QString,
// NewPasswordRole>.
using NewPassword = tessarybase::Tagged<std::string_view, NewPasswordRole>;

}  // namespace lockcore
