#include "platform/linux/InstalledApplications.h"

#include "platform/linux/DesktopApplicationEntry.h"
#include "platform/linux/DesktopEntryFile.h"

#include "logging/Logging.h"

#include <QCollator>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace corvina {

namespace {

// Subfolders add their names to the ID ("kde/org.kde.Foo.desktop" is "kde-org.kde.Foo.desktop");
// none is expected deeper than a level or two.
constexpr int kMaximumDepth = 8;

void collect(const QString& root, const QString& folder, int depth, QSet<QString>& seen,
             QList<ApplicationEntry>& entries) {
  QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::System | QDir::Hidden);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString identifier = path.mid(root.size() + 1).replace(QLatin1Char('/'), QLatin1Char('-'));
    // A file of a folder of higher precedence hides those of the same ID below it, even when it
    // is itself hidden or broken: that is how an entry is taken off the menu.
    if (seen.contains(identifier)) continue;
    seen.insert(identifier);
    const GObjectPtr<GDesktopAppInfo> info = loadDesktopAppInfo(path);
    if (!info) {
      qCDebug(tessaryPlatform) << "not an application that can run:" << path;
      continue;
    }
    if (g_desktop_app_info_get_is_hidden(info.get()) || !g_app_info_should_show(G_APP_INFO(info.get()))) continue;
    entries.append(applicationEntry(info.get(), path, identifier));
  }
  if (depth >= kMaximumDepth) return;
  // Links to folders are not followed: a link back up would make the walk endless.
  QDirIterator folders(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
  while (folders.hasNext()) collect(root, folders.next(), depth + 1, seen, entries);
}

}  // namespace

QList<ApplicationEntry> installedApplications(const QStringList& applicationFolders) {
  QList<ApplicationEntry> entries;
  QSet<QString> seen;
  for (const QString& folder : applicationFolders) {
    const QString root = QDir::cleanPath(folder);
    if (QFileInfo(root).isDir()) collect(root, root, 0, seen, entries);
  }
  QCollator collator;
  std::sort(entries.begin(), entries.end(), [&](const ApplicationEntry& left, const ApplicationEntry& right) {
    return collator.compare(left.name, right.name) < 0;
  });
  return entries;
}

}  // namespace corvina
