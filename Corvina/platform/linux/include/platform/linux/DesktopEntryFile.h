#pragma once

#include "platform/linux/GLibPointers.h"

#include <QString>

namespace corvina {

// A desktop entry's key file, read the one way every .desktop file is read here: opened without
// blocking, a regular file of bounded size, then parsed from memory. GLib would open the file
// itself and wait forever on a FIFO put in its place. Safe on any thread. Null when the file
// cannot be read or is no key file.
GKeyFilePtr loadDesktopEntry(const QString& path);

// The application the entry describes, as GIO reads it from the key file: null unless Type is
// Application and its TryExec and Exec programs exist.
GObjectPtr<GDesktopAppInfo> loadDesktopAppInfo(const QString& path);

}  // namespace corvina
