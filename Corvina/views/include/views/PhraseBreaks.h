#pragma once

#include <QFont>
#include <QString>

namespace corvina {

// Japanese text with a word joiner (U+2060) between the characters of each phrase, so that a
// wrapping label breaks lines only between phrases, as ICU finds them ("パスワードで|守る"), and
// never inside a word. Other text is returned as it is.
QString keepJapanesePhrasesTogether(const QString& text);

// The text without the joiners added above.
QString withoutPhraseJoiners(QString text);

// How a font should draw text joined as above. Few fonts have the joiner, and one taken from a
// fallback font splits the text into a run per character: slow to shape, and without kerning.
// When the font has every other character, the text keeps to it and the joiner is hidden;
// otherwise fallback fonts stay allowed for what the font lacks.
QFont::StyleStrategy phraseFontStrategy(const QFont& font, const QString& joined);

}  // namespace corvina
