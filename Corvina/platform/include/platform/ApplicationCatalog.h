#pragma once

#include "platform/ApplicationEntry.h"

#include <QList>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>

namespace corvina {

// Reads and launches desktop entries.
class ApplicationCatalog {
public:
  virtual ~ApplicationCatalog() = default;

  // A readable entry with Type=Application; none otherwise. Never waits on what is not a
  // regular file, so it may run on the main thread.
  virtual std::optional<ApplicationEntry> read(const QString& desktopFilePath) const = 0;

  // The applications installed in the XDG data folders, for the chooser, sorted by name. Reads
  // every entry of the desktop off the main thread.
  virtual QCoro::Task<QList<ApplicationEntry>> installed() const = 0;

  // Tessary's own desktop file ID.
  virtual QString ownIdentifier() const = 0;

  // One of the desktop's own session components (shell, window manager, session and settings
  // daemons, screen locker), which must never be restricted.
  virtual bool isSessionComponent(const QString& identifier) const = 0;

  // Starts the entry; false when it could not be started.
  virtual QCoro::Task<bool> launch(const QString& desktopFilePath) = 0;
};

}  // namespace corvina
