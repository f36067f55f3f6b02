#pragma once

#include <QChar>
#include <QString>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace corvina {

// Placed between two characters that a line must not split.
inline constexpr QChar kWordJoiner(0x2060);

// Whether the text has hiragana or katakana, so that it is Japanese and wraps by phrases.
bool hasKana(const QString& text);

// Joins the characters of each Japanese phrase, as ICU's phrase rules find them, with word
// joiners. Loading those rules and their dictionary is the costly part: make one and keep it.
class PhraseJoiner {
public:
  PhraseJoiner();
  ~PhraseJoiner();
  PhraseJoiner(const PhraseJoiner&) = delete;
  PhraseJoiner& operator=(const PhraseJoiner&) = delete;

  // The text as it is when ICU cannot give the rules.
  QString join(const QString& text) const;

private:
  std::unique_ptr<icu::BreakIterator> breaker_;
};

}  // namespace corvina
