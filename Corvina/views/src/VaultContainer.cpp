/*
 * Turns a vault name into a free container path inside a chosen folder. mappedName reduces the
 * name to ASCII letters, digits, '-' and '_'. path then tries numbered hidden file names until the
 * caller's isTaken check reports one as free.
 */
#include "views/VaultContainer.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace corvina {
namespace {

constexpr int kLastNumber = 9999;

bool isKept(QStringView character) {
  // A grapheme of more than one UTF-16 unit, such as a letter with a combining accent or a
  // surrogate pair, is never kept and becomes a single underscore.
  if (character.size() != 1) return false;
  const char16_t unit = character.front().unicode();
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
         unit == u'-' || unit == u'_';
}

QString fileName(const QString& mapped, int number) {
  // Number 1 adds no suffix: 'Notes' stays bare, while 3 gives 'Notes-3'.
  const QString numbered = number > 1 ? QStringLiteral("%1-%2").arg(mapped).arg(number) : mapped;
  return QStringLiteral(".Tessary-%1.sparsebundle").arg(numbered);
}

}  // namespace

QString VaultContainer::mappedName(const QString& name) {
  // Example: ' My Vault! ' trims to 'My Vault!' and maps to 'My_Vault_'.
  const QString trimmed = name.trimmed();
  QString mapped;
  mapped.reserve(trimmed.size());
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
  qsizetype start = 0;
  for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
    const QStringView character = QStringView(trimmed).sliced(start, end - start);
    if (isKept(character)) {
      mapped += character;
    } else {
      mapped += QLatin1Char('_');
    }
    start = end;
  }
  return mapped;
}

std::optional<QString> VaultContainer::path(const QString& folder, const QString& name,
                                            const std::function<bool(const QString& path)>& isTaken) {
  const QString mapped = mappedName(name);
  // Only a blank name maps to empty, because each grapheme yields exactly one character.
  if (mapped.isEmpty()) return std::nullopt;
  const QDir parent(folder);
  for (int number = 1; number <= kLastNumber; ++number) {
    const QString candidate = parent.filePath(fileName(mapped, number));
    if (!isTaken(candidate)) return candidate;
  }
  // Every name taken: the engine refuses the first one, and the person hears that it failed.
  return parent.filePath(fileName(mapped, 1));
}

}  // namespace corvina
