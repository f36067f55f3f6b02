#pragma once

#include "platform/linux/GLibPointers.h"

#include "platform/ApplicationEntry.h"

namespace corvina {

// What the window shows of an application GIO has read: its localized name, icon and program.
ApplicationEntry applicationEntry(GDesktopAppInfo* info, const QString& path, const QString& identifier);

}  // namespace corvina
