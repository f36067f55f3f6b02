#include "views/PhraseBreaks.h"

#include <QFontMetrics>
#include <QList>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace corvina {
namespace {

constexpr QChar kWordJoiner(0x2060);

bool hasKana(const QString& text) {
  for (const QChar character : text) {
    const char16_t unit = character.unicode();
    if (unit >= 0x3040 && unit <= 0x30FF) return true;
  }
  return false;
}

// Made once: loading the phrase rules is the costly part. Labels are set on the GUI thread only.
icu::BreakIterator* phraseBreaker() {
  static const std::unique_ptr<icu::BreakIterator> breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createLineInstance(icu::Locale("ja@lw=phrase"), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return breaker.get();
}

}  // namespace

QString keepJapanesePhrasesTogether(const QString& text) {
  icu::BreakIterator* breaker = hasKana(text) ? phraseBreaker() : nullptr;
  if (!breaker) return text;
  const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
  breaker->setText(source);
  QString joined;
  joined.reserve(text.size() * 2);
  qsizetype start = 0;
  for (int32_t end = breaker->next(); end != icu::BreakIterator::DONE; end = breaker->next()) {
    for (qsizetype index = start; index < end; ++index) {
      joined.append(text[index]);
      // Between two characters of one phrase, not inside a surrogate pair, and not beside a
      // space, where Latin text keeps its own break.
      const bool inside =
          index + 1 < end && !text[index].isHighSurrogate() && !text[index].isSpace() && !text[index + 1].isSpace();
      if (inside) joined.append(kWordJoiner);
    }
    start = end;
  }
  return joined;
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
