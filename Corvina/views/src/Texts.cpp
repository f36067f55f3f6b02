/*
 * Converts lockcore texts into QString, looking them up in the model's current language, and
 * counts the characters a user sees.
 */
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QTextBoundaryFinder>

namespace corvina {

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString textOf(lockcore::Language language, lockcore::TextKey key) { return fromUtf8(lockcore::text(language, key)); }

QString textOf(const AppModel& model, lockcore::TextKey key) { return textOf(model.currentLanguage(), key); }

qsizetype characterCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

}  // namespace corvina
