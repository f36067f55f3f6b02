#include "views/PhraseBreaks.h"

#include "JoinedPhrases.h"
#include "PhraseJoiner.h"

#include <QFontMetrics>
#include <QList>

#include <algorithm>

namespace corvina {
namespace {

std::u16string_view view(const QString& text) {
  return {QStringView(text).utf16(), static_cast<std::size_t>(text.size())};
}

}  // namespace

QString keepJapanesePhrasesTogether(const QString& text) {
  // Text put together from parts joined before is left as it is.
  if (!hasKana(text) || text.contains(kWordJoiner)) return text;
  const std::span<const JoinedPhrases> known = joinedJapaneseTexts();
  const auto found = std::ranges::lower_bound(known, view(text), {}, &JoinedPhrases::text);
  if (found != known.end() && found->text == view(text)) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(found->joined.data()),
                                static_cast<qsizetype>(found->joined.size()));
  }
  // Text made at run time, such as one naming a vault. Labels are set on the GUI thread only.
  static const PhraseJoiner joiner;
  return joiner.join(text);
}

QString withoutPhraseJoiners(QString text) { return text.remove(kWordJoiner); }

QFont::StyleStrategy phraseFontStrategy(const QFont& font, const QString& joined) {
  if (!joined.contains(kWordJoiner)) return QFont::PreferDefault;
  QFont alone = font;
  alone.setStyleStrategy(QFont::NoFontMerging);
  const QFontMetrics metrics(alone);
  for (const char32_t character : joined.toUcs4()) {
    // Line ends and other controls are laid out, never drawn.
    const bool drawn = character != kWordJoiner.unicode() && QChar::category(character) != QChar::Other_Control;
    if (drawn && !metrics.inFontUcs4(character)) return QFont::PreferDefault;
  }
  return QFont::NoFontMerging;
}

}  // namespace corvina
