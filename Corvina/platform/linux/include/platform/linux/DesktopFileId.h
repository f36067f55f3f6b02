#pragma once

#include <QString>
#include <QStringList>

namespace corvina {

// The desktop file ID of a .desktop file: its path below the first applications folder that
// holds it, with '/' turned into '-' ("kde/org.kde.Foo.desktop" -> "kde-org.kde.Foo.desktop").
// A file outside every applications folder is known by its file name.
QString desktopFileId(const QString& path, const QStringList& applicationFolders);

// The applications folders of the XDG data folders, in precedence order.
QStringList xdgApplicationFolders();

}  // namespace corvina
