/*
 * Inserts word joiners between the UTF-16 units of each phrase that ICU's Japanese phrase line
 * breaker finds, so that a line wraps only between phrases; hasKana picks the Japanese texts by
 * their hiragana or katakana units.
 */
#include "PhraseJoiner.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace corvina {

bool hasKana(const QString& text) {
  for (const QChar character : text) {
    const char16_t unit = character.unicode();
    if (unit >= 0x3040 && unit <= 0x30FF) return true;
  }
  return false;
}

PhraseJoiner::PhraseJoiner() {
  UErrorCode status = U_ZERO_ERROR;
  breaker_.reset(icu::BreakIterator::createLineInstance(icu::Locale("ja@lw=phrase"), status));
  // If ICU cannot give the rules, the iterator is dropped and join returns every text unchanged.
  if (U_FAILURE(status)) breaker_.reset();
}

PhraseJoiner::~PhraseJoiner() = default;

QString PhraseJoiner::join(const QString& text) const {
  if (!breaker_) return text;
  // ICU's boundaries are UTF-16 offsets, so they index the QString directly.
  const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
  breaker_->setText(source);
  QString joined;
  // At most one joiner follows each unit, hence twice the size.
  joined.reserve(text.size() * 2);
  qsizetype start = 0;
  for (int32_t end = breaker_->next(); end != icu::BreakIterator::DONE; end = breaker_->next()) {
    for (qsizetype index = start; index < end; ++index) {
      joined.append(text[index]);
      // Between two characters of one phrase, not inside a surrogate pair, and not beside a
      // space, where Latin text keeps its own break.
      const bool inside =
          index + 1 < end && !text[index].isHighSurrogate() && !text[index].isSpace() && !text[index + 1].isSpace();
      // A phrase ABC ending at offset 3 becomes A, joiner, B, joiner, C; no joiner follows C, so
      // the line may still break there.
      if (inside) joined.append(kWordJoiner);
    }
    start = end;
  }
  return joined;
}

}  // namespace corvina
