#pragma once

#include "platform/VaultHolder.h"

#include "LockCore/Language.h"

#include <QList>
#include <QString>

namespace corvina {

// How many holders are named; the rest are counted.
inline constexpr qsizetype kNamedVaultHolders = 3;

// What keeps a vault busy, in lines: the explanation, then each named holder with its process
// ID, then how many more there are. Empty when none was found.
QString vaultHoldersText(lockcore::Language language, const QList<VaultHolder>& holders);

}  // namespace corvina
