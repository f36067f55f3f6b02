#pragma once

#include "platform/VaultHolders.h"

#include <QHash>

#include <mutex>

namespace corvina::fakes {

// Holders set by the test for each folder; asked from worker threads.
class FakeVaultHolders final : public VaultHolders {
public:
  void setHolders(const QString& folder, const QList<VaultHolder>& holders) {
    const std::scoped_lock lock(mutex_);
    holders_.insert(folder, holders);
  }

  QList<VaultHolder> holdersOf(const QString& folder) const override {
    const std::scoped_lock lock(mutex_);
    return holders_.value(folder);
  }

private:
  mutable std::mutex mutex_;
  QHash<QString, QList<VaultHolder>> holders_;
};

}  // namespace corvina::fakes
