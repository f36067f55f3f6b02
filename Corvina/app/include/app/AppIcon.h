#pragma once

#include <QIcon>

namespace corvina {

// Tessary's icon: the desktop theme's when it has one, else the one built in.
QIcon appIcon();

}  // namespace corvina
