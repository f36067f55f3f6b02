#pragma once

#include "platform/ApplicationEntry.h"

#include <QList>
#include <QStringList>

namespace corvina {

// The applications installed in the given applications folders (highest precedence first), as a
// menu shows them: each desktop file ID once, from the first folder that has it, left out when
// that entry is hidden, not to be shown on this desktop or not runnable; sorted by name. Every
// file is read as loadDesktopEntry reads it. Blocks on the file system: call on a worker thread.
QList<ApplicationEntry> installedApplications(const QStringList& applicationFolders);

}  // namespace corvina
