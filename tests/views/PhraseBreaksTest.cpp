// Japanese labels wrap between phrases only; other text is left alone.
#include "views/PhraseBreaks.h"
#include "views/TextLabel.h"

#include "JoinedPhrases.h"
#include "PhraseJoiner.h"

#include "LockCore/Language.h"
#include "LockCore/TextKey.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QStringList>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace corvina {
namespace {

// Where a line may break: after each character not followed by a word joiner.
QStringList phrases(const QString& joined) {
  QStringList found{QString()};
  for (qsizetype index = 0; index < joined.size(); ++index) {
    if (joined[index] == QChar(0x2060)) continue;
    found.back().append(joined[index]);
    const bool joinedToNext = index + 1 < joined.size() && joined[index + 1] == QChar(0x2060);
    if (!joinedToNext && index + 1 < joined.size()) found.append(QString());
  }
  return found;
}

TEST(PhraseBreaksTest, JapaneseBreaksOnlyBetweenPhrasesAndReadsTheSame) {
  const QString title = QStringLiteral("大切なファイルとアプリをパスワードで守る");
  const QString joined = keepJapanesePhrasesTogether(title);
  EXPECT_EQ(withoutPhraseJoiners(joined), title);
  const QStringList found = phrases(joined);
  EXPECT_TRUE(found.contains(QStringLiteral("パスワードで"))) << found.join(u'|').toStdString();
  EXPECT_TRUE(found.contains(QStringLiteral("守る"))) << found.join(u'|').toStdString();
}

// The texts of the table are joined while building; any other, at run time. Both must agree with
// ICU as it runs here, character for character.
TEST(PhraseBreaksTest, EveryJapaneseTextIsJoinedAsICUJoinsItWhetherJoinedWhileBuildingOrNot) {
  const PhraseJoiner icu;
  QSet<QString> fromTable;
  for (const lockcore::TextKey key : lockcore::kAllTextKeys) {
    const std::string_view japanese =
        lockcore::translations(key)[static_cast<std::size_t>(lockcore::Language::japanese)];
    const QString text = QString::fromUtf8(japanese.data(), static_cast<qsizetype>(japanese.size()));
    if (!hasKana(text)) continue;
    fromTable.insert(text);
    EXPECT_EQ(keepJapanesePhrasesTogether(text), icu.join(text)) << japanese;
  }
  EXPECT_EQ(static_cast<std::size_t>(fromTable.size()), joinedJapaneseTexts().size());

  const QString named = QStringLiteral("「旅行の写真」を開いています");
  EXPECT_EQ(keepJapanesePhrasesTogether(named), icu.join(named));
  EXPECT_NE(keepJapanesePhrasesTogether(named), named);
}

TEST(PhraseBreaksTest, TextWithoutKanaIsLeftAsItIs) {
  for (const QString& text : {QStringLiteral("文件加密保险箱"), QStringLiteral("파일을 암호화합니다"),
                              QStringLiteral("Family Photos"), QString()}) {
    EXPECT_EQ(keepJapanesePhrasesTogether(text), text);
  }
}

TEST(PhraseBreaksTest, NoJoinerSplitsASurrogatePairOrTouchesASpace) {
  const QString text = QStringLiteral("写真🔒フォルダ と メモ");
  const QString joined = keepJapanesePhrasesTogether(text);
  EXPECT_EQ(withoutPhraseJoiners(joined), text);
  for (qsizetype index = 0; index + 1 < joined.size(); ++index) {
    if (joined[index + 1] != QChar(0x2060)) continue;
    EXPECT_FALSE(joined[index].isHighSurrogate()) << index;
    EXPECT_FALSE(joined[index].isSpace()) << index;
  }
}

struct Laid {
  qreal width = 0;
  QStringList families;  // of each glyph run
};

Laid layOut(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  Laid laid{line.naturalTextWidth(), {}};
  for (const QGlyphRun& run : layout.glyphRuns()) laid.families.append(run.rawFont().familyName());
  return laid;
}

// The joiner is missing from the CJK fonts: drawn from a fallback font, it would split every
// phrase into one run per character and lose the kerning of Latin words inside Japanese.
TEST(PhraseBreaksTest, JoinedTextIsDrawnInOneRunOfItsOwnFontAsWideAsWithoutJoiners) {
  const QFont font(QStringLiteral("Noto Sans CJK JP"), 13);
  const QString text = QStringLiteral("パスワードでTessaryの保管庫を守る AVAVA");
  const QString joined = keepJapanesePhrasesTogether(text);
  ASSERT_NE(joined, text);
  ASSERT_EQ(phraseFontStrategy(font, joined), QFont::NoFontMerging);
  QFont alone = font;
  alone.setStyleStrategy(QFont::NoFontMerging);
  const Laid drawn = layOut(joined, alone);
  EXPECT_EQ(drawn.families, QStringList{QStringLiteral("Noto Sans CJK JP")});
  EXPECT_DOUBLE_EQ(drawn.width, layOut(text, font).width);
}

TEST(PhraseBreaksTest, FallbackFontsStayForWhatTheFontLacksAndForTextWithoutJoiners) {
  const QFont font(QStringLiteral("Noto Sans CJK JP"), 13);
  // Hebrew is not in the CJK fonts.
  EXPECT_EQ(phraseFontStrategy(font, keepJapanesePhrasesTogether(QStringLiteral("写真フォルダ שלום"))),
            QFont::PreferDefault);
  EXPECT_EQ(phraseFontStrategy(font, QStringLiteral("文件加密保险箱")), QFont::PreferDefault);
  // Line ends are laid out, not drawn.
  EXPECT_EQ(phraseFontStrategy(font, keepJapanesePhrasesTogether(QStringLiteral("写真を\n守る"))),
            QFont::NoFontMerging);
}

TEST(PhraseBreaksTest, ALabelFollowsItsText) {
  TextLabel label(TextStyle::body);
  label.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 13));
  label.setText(QStringLiteral("大切なファイルを守る"));
  EXPECT_EQ(label.font().styleStrategy(), QFont::NoFontMerging);
  EXPECT_EQ(label.text(), QStringLiteral("大切なファイルを守る"));
  label.setText(QStringLiteral("写真フォルダ שלום"));
  EXPECT_EQ(label.font().styleStrategy(), QFont::PreferDefault);
}

}  // namespace
}  // namespace corvina
