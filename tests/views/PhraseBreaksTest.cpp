// Japanese labels wrap between phrases only; other text is left alone.
#include "views/PhraseBreaks.h"

#include <QStringList>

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

}  // namespace
}  // namespace corvina
