/*
 * Builds the multi-line text naming the processes that hold a vault: a heading, up to
 * kNamedVaultHolders lines of name and process id, then a count of the rest.
 */
#include "views/VaultHoldersText.h"

#include "views/Texts.h"

#include <QStringList>

namespace corvina {

using lockcore::TextKey;

QString vaultHoldersText(lockcore::Language language, const QList<VaultHolder>& holders) {
  // No holders gives an empty string rather than a lone heading.
  if (holders.isEmpty()) return {};
  QStringList lines{textOf(language, TextKey::vaultHeldBy)};
  for (const VaultHolder& holder : holders.first(std::min(holders.size(), kNamedVaultHolders))) {
    lines << QStringLiteral("%1 (%2 %3)").arg(holder.name, textOf(language, TextKey::processID)).arg(holder.pid);
  }
  // Example: if kNamedVaultHolders is 3 and there are 5 holders, three are named and the last line
  // counts 2.
  if (holders.size() > kNamedVaultHolders) {
    lines << QStringLiteral("%1: %2")
                 .arg(textOf(language, TextKey::moreVaultHolders))
                 .arg(holders.size() - kNamedVaultHolders);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace corvina
