/*
 * Stands in for the application catalog with in-memory state that tests fill through the setters.
 * It holds entries keyed by desktop file path, an installed list, an own identifier, session
 * component identifiers and a launch outcome. Every launched path is kept in order for launches().
 */
#pragma once

#include "platform/ApplicationCatalog.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace corvina::fakes {

// Desktop entries by path, without reading any file.
class FakeApplicationCatalog final : public ApplicationCatalog {
public:
  // Replaces any entry already stored under the same path.
  void addEntry(const ApplicationEntry& entry) { entries_[entry.path] = entry; }
  void removeEntry(const QString& path) { entries_.remove(path); }
  void setInstalled(QList<ApplicationEntry> installed) { installed_ = std::move(installed); }
  void setOwnIdentifier(QString identifier) { ownIdentifier_ = std::move(identifier); }
  void addSessionComponent(const QString& identifier) { sessionComponents_.insert(identifier); }
  // Takes effect for later launch calls; launches are recorded either way.
  void setLaunchSucceeds(bool succeeds) { launchSucceeds_ = succeeds; }
  const QStringList& launches() const noexcept { return launches_; }

  std::optional<ApplicationEntry> read(const QString& desktopFilePath) const override;
  QCoro::Task<QList<ApplicationEntry>> installed() const override;
  QString ownIdentifier() const override { return ownIdentifier_; }
  bool isSessionComponent(const QString& identifier) const override { return sessionComponents_.contains(identifier); }
  QCoro::Task<bool> launch(const QString& desktopFilePath) override;

private:
  QMap<QString, ApplicationEntry> entries_;
  QList<ApplicationEntry> installed_;
  QString ownIdentifier_ = QStringLiteral("io.tessary.Tessary.desktop");
  QSet<QString> sessionComponents_;
  bool launchSucceeds_ = true;
  QStringList launches_;
};

}  // namespace corvina::fakes
