#pragma once

#include "platform/VaultHolders.h"

#include <sys/types.h>

#include <string>

namespace corvina {

// The holders of a folder as /proc shows them: for each process of this user, its working and
// root folders, its open descriptors and the files it maps. Only the links' texts are read, so
// a hung FUSE daemon cannot block the search.
class ProcessVaultHolders final : public VaultHolders {
public:
  // procRoot: /proc, or a folder laid out like it.
  explicit ProcessVaultHolders(std::string procRoot = "/proc");

  QList<VaultHolder> holdersOf(const QString& folder) const override;

private:
  std::string procRoot_;
};

}  // namespace corvina
