#pragma once

#include "platform/VaultHolder.h"

#include <QList>
#include <QString>

namespace corvina {

// Finds the user's own processes that keep a folder busy: open files, working or root folder,
// or mapped files under it. Safe on any thread; never touches the folder itself, which may
// hang.
class VaultHolders {
public:
  virtual ~VaultHolders() = default;

  // Ordered by pid; Tessary itself is never listed.
  virtual QList<VaultHolder> holdersOf(const QString& folder) const = 0;
};

}  // namespace corvina
