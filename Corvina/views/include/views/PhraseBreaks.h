#pragma once

#include <QString>

namespace corvina {

// Japanese text with a word joiner (U+2060) between the characters of each phrase, so that a
// wrapping label breaks lines only between phrases, as ICU finds them ("パスワードで|守る"), and
// never inside a word. Other text is returned as it is.
QString keepJapanesePhrasesTogether(const QString& text);

// The text without the joiners added above.
QString withoutPhraseJoiners(QString text);

}  // namespace corvina
