/*
 * Serves the fake's configured state: read looks up an entry by exact path, installed hands back
 * the configured list, and launch records each path and answers with the configured outcome.
 */
#include "fakes/FakeApplicationCatalog.h"

namespace corvina::fakes {

std::optional<ApplicationEntry> FakeApplicationCatalog::read(const QString& desktopFilePath) const {
  const auto found = entries_.constFind(desktopFilePath);
  if (found == entries_.constEnd()) return std::nullopt;
  return *found;
}

QCoro::Task<QList<ApplicationEntry>> FakeApplicationCatalog::installed() const { co_return installed_; }

QCoro::Task<bool> FakeApplicationCatalog::launch(const QString& desktopFilePath) {
  launches_.append(desktopFilePath);
  co_return launchSucceeds_;
}

}  // namespace corvina::fakes
