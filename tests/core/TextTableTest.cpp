/*
 * Checks the whole text table cell by cell. Every key in every language is non-empty, has no
 * leading or trailing space, contains none of the listed words or the characters "%", "{" and "}",
 * and is written in its column's script. Some rows are pinned verbatim, two help keys must share
 * one row, and the session help must quote the exact button texts. forEachCodePoint decodes each
 * cell for the script checks that containsAny runs.
 */
#include "LockCore/Language.h"
#include "LockCore/TextKey.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace lockcore {
namespace {

// Decodes UTF-8 that is known to be valid (the table's literals), one code point at a time.
template <typename Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
  // The lead byte alone decides how many bytes are read, so the text must be well-formed UTF-8.
  for (std::size_t index = 0; index < text.size();) {
    const auto lead = static_cast<unsigned char>(text[index]);
    // Below 0x80 is one byte, below 0xE0 two, below 0xF0 three, otherwise four.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // For a multi-byte lead, 0x7F >> length keeps the payload bits: length 2 gives mask 0x1F, 3
    // gives 0x0F and 4 gives 0x07.
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
      // Each continuation byte adds its low six bits; lead 0xC2 followed by 0x80 gives (0x02 << 6)
      // | 0x00 = 0x80.
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index + next]) & 0x3F);
    }
    // visit receives each decoded code point in text order.
    visit(codePoint);
    index += length;
  }
}

// The block of precomposed Hangul syllables.
bool isHangul(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }
// Hiragana and Katakana together.
bool isKana(char32_t c) { return c >= 0x3041 && c <= 0x30FF; }

template <typename Predicate>
bool containsAny(std::string_view text, Predicate predicate) {
  bool found = false;
  // found latches true, and || skips the predicate after the first hit, but decoding still runs to
  // the end.
  forEachCodePoint(text, [&](char32_t c) { found = found || predicate(c); });
  return found;
}

std::string describe(TextKey key, Language language) {
  return std::string(rawValue(key)) + " / " + std::string(rawValue(language));
}

TEST(TextKeyTest, RawValuesAreTheCaseNamesAndReadBack) {
  // The expected count must change whenever a key is added or removed.
  EXPECT_EQ(kAllTextKeys.size(), 148u);
  EXPECT_EQ(rawValue(TextKey::overview), "overview");
  EXPECT_EQ(rawValue(TextKey::passwordRetryLater), "passwordRetryLater");
  EXPECT_EQ(rawValue(TextKey::preview), "preview");

  std::set<std::string_view> seen;
  for (const TextKey key : kAllTextKeys) {
    // insert reports false for a name already seen, so no two keys may share a raw value.
    EXPECT_TRUE(seen.insert(rawValue(key)).second) << rawValue(key);
    EXPECT_EQ(textKeyFromRawValue(rawValue(key)), key) << rawValue(key);
  }
  for (const std::string_view unknown : {"", "Overview", "overview ", "passwordretrylater", "x"}) {
    EXPECT_EQ(textKeyFromRawValue(unknown), std::nullopt) << unknown;
  }
}

TEST(TextTableTest, EveryCellIsAPlainTextOfThisPlatform) {
  for (const TextKey key : kAllTextKeys) {
    for (const Language language : kAllLanguages) {
      const std::string_view cell = text(language, key);
      SCOPED_TRACE(describe(key, language));
      // ASSERT ends this cell on an empty string before front() and back() would read from it.
      ASSERT_FALSE(cell.empty());
      EXPECT_NE(cell.front(), ' ');
      EXPECT_NE(cell.back(), ' ');
      // None of these words or placeholder characters may appear in any cell of any language.
      for (const std::string_view word : {"Mac", "Finder", "Touch ID", "触控 ID", "%", "{", "}"}) {
        EXPECT_EQ(cell.find(word), std::string_view::npos) << word;
      }
    }
  }
}

// Catches a text pasted into the wrong column.
TEST(TextTableTest, ColumnsAreWrittenInTheirLanguagesScripts) {
  for (const TextKey key : kAllTextKeys) {
    for (const Language language : kAllLanguages) {
      const std::string_view cell = text(language, key);
      SCOPED_TRACE(describe(key, language));
      // Hangul must appear in the Korean column and nowhere else. Kana is only banned outside
      // Japanese, because a Japanese cell need not contain any.
      EXPECT_EQ(containsAny(cell, isHangul), language == Language::korean);
      if (language != Language::japanese) {
        EXPECT_FALSE(containsAny(cell, isKana));
      }
    }
  }
}

TEST(TextTableTest, PasswordRuleIsTheSameUnderBothKeys) {
  // translations returns the whole row, so all four languages must match.
  EXPECT_EQ(translations(TextKey::passwordHelp), translations(TextKey::passwordFormatHelp));
}

TEST(TextTableTest, GivenRowsAreReproducedExactly) {
  using Row = std::array<std::string_view, kLanguageCount>;
  const std::vector<std::pair<TextKey, Row>> rows{
      {TextKey::locked, {"ロック済み", "已鎖定", "已锁定", "잠김"}},
      {TextKey::deleteVaultHelp,
       {"暗号化コンテナ内のデータを含めて完全に削除します。この操作は元に戻せません。",
        "將連同加密容器內的資料永久刪除。此操作無法復原。", "将连同加密容器内的数据永久删除。此操作无法恢复。",
        "암호화 컨테이너 안의 데이터와 함께 영구 삭제합니다. 이 작업은 되돌릴 수 없습니다."}},
      {TextKey::passwordHelp,
       {"1〜30文字。選択した半角文字のみ使用できます。英字の大文字・小文字は区別します。",
        "長度為 1～30 個字元，僅可使用所選的半形字元。英文區分大小寫。",
        "长度为 1～30 个字符，仅可使用所选的半角字符。英文字母区分大小写。",
        "1~30자로 입력하세요. 선택한 종류의 반각 문자만 사용할 수 있으며, 영문 대소문자를 구분합니다."}},
      {TextKey::appSessionHelp,
       {"許可は「利用を終了」、すべてロック、自動ロック、または本アプリの再起動まで有効です。",
        "使用許可會持續到結束使用、全部鎖定、自動鎖定，或重新啟動本程式為止。",
        "使用许可持续到结束使用、全部锁定、自动锁定或重新启动本程序为止。",
        "허용 상태는 사용 종료, 모두 잠그기, 자동 잠금 또는 이 앱을 다시 실행할 때까지 유지됩니다."}},
      {TextKey::searchResults, {"件", "筆結果", "条结果", "개 결과"}},
      {TextKey::lettersDigitsSymbols,
       {"英数字＋記号（A–Z / a–z / 0–9 / !@#$…）", "英文字母、數字與符號（A–Z / a–z / 0–9 / !@#$…）",
        "英文字母、数字和符号（A–Z / a–z / 0–9 / !@#$…）", "영문자·숫자·기호(A–Z / a–z / 0–9 / !@#$…)"}},
      {TextKey::passwordLength, {"文字 / 30", "個字元 / 30", "个字符 / 30", "자 / 30"}},
      {TextKey::incorrectPassword,
       {"パスワードが違います。", "密碼不正確。", "密码不正确。", "비밀번호가 일치하지 않습니다."}},
      {TextKey::menuShow, {"Tessaryを開く", "開啟 Tessary", "打开 Tessary", "Tessary 열기"}},
  };
  for (const auto& [key, expected] : rows) {
    // The key's raw name labels a mismatching row.
    EXPECT_EQ(translations(key), expected) << rawValue(key);
  }
}

// Where the names of the buttons are quoted in a help text, the button must carry that name.
TEST(TextTableTest, QuotedButtonNamesMatchTheirButtons) {
  for (const Language language : kAllLanguages) {
    const std::string_view help = text(language, TextKey::appSessionHelp);
    // Each button's own text, in the same language, must occur inside the session help.
    EXPECT_NE(help.find(text(language, TextKey::endSession)), std::string_view::npos) << rawValue(language);
    EXPECT_NE(help.find(text(language, TextKey::lockAll)), std::string_view::npos) << rawValue(language);
    EXPECT_NE(help.find(text(language, TextKey::autoLock)), std::string_view::npos) << rawValue(language);
  }
}

}  // namespace
}  // namespace lockcore
