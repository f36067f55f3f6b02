/*
 * Tests the language module. preferredLanguage picks from an ordered list of locale identifiers;
 * rawValue and languageFromRawValue convert between Language and exact tags; displayName and text
 * read fixed strings. The cases fix the selection rules: Japanese is the fallback, and only a
 * case-sensitive leading "ja", "ko" or "zh" counts. A Chinese identifier counts as traditional
 * when it contains "Hant", "TW" or "HK", again case-sensitively.
 */
#include "LockCore/Language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lockcore {
namespace {

struct PreferredCase {
  std::vector<std::string> identifiers;
  // The language preferredLanguage must choose for this list.
  Language expected;
};

TEST(LanguageTest, PreferredFollowsTheFirstSupportedIdentifier) {
  // An empty list, or one with no supported identifier, falls back to Japanese. "zh-Hans-HK" is
  // traditional because "HK" alone suffices, while "zh-MO" carries no such marker and stays
  // simplified.
  const std::vector<PreferredCase> cases{
      {{}, Language::japanese},
      {{"en-US", "fr-FR"}, Language::japanese},
      {{"en-US", "ko-KR", "ja-JP"}, Language::korean},
      {{"ja-JP", "ko-KR"}, Language::japanese},
      {{"", "ko"}, Language::korean},
      {{"zh-Hant-TW"}, Language::traditionalChinese},
      {{"zh-TW"}, Language::traditionalChinese},
      {{"zh-HK"}, Language::traditionalChinese},
      {{"zh-Hans-HK"}, Language::traditionalChinese},
      {{"zh-Hans-CN"}, Language::simplifiedChinese},
      {{"zh"}, Language::simplifiedChinese},
      {{"zh-MO"}, Language::simplifiedChinese},
      // The first Chinese identifier ends the scan, whatever follows it.
      {{"zh-Hans-CN", "zh-Hant-TW"}, Language::simplifiedChinese},
      {{"zh-CN", "ja-JP"}, Language::simplifiedChinese},
      // Prefix and substring tests are case-sensitive.
      {{"KO-kr"}, Language::japanese},
      {{"ZH-Hant"}, Language::japanese},
      {{"zh-hant-tw"}, Language::simplifiedChinese},
      {{"KO-kr", "zh-TW"}, Language::traditionalChinese},
      // Only the leading letters count.
      {{"yue-Hant-HK", "zh-Hans-CN"}, Language::simplifiedChinese},
      {{"en-JA", "en-KO"}, Language::japanese},
  };
  for (const PreferredCase& testCase : cases) {
    std::string list;
    // Brackets make an empty identifier visible in the failure message.
    for (const std::string& identifier : testCase.identifiers) list += "[" + identifier + "]";
    EXPECT_EQ(preferredLanguage(testCase.identifiers), testCase.expected) << list;
  }
}

TEST(LanguageTest, RawValuesAreTheExactTags) {
  // Only the four exact tags read back. A case change, a bare "zh", a region suffix, a leading
  // space, the empty string and "system" all give nullopt.
  const std::vector<std::pair<std::string, std::optional<Language>>> cases{
      {"ja", Language::japanese},
      {"zh-Hant", Language::traditionalChinese},
      {"zh-Hans", Language::simplifiedChinese},
      {"ko", Language::korean},
      {"JA", std::nullopt},
      {"zh", std::nullopt},
      {"zh-hant", std::nullopt},
      {"ja-JP", std::nullopt},
      {" ja", std::nullopt},
      {"", std::nullopt},
      {"system", std::nullopt},
  };
  for (const auto& [raw, expected] : cases) {
    EXPECT_EQ(languageFromRawValue(raw), expected) << raw;
  }
  // Every Language's raw value must read back to the same Language, which keeps the tag list and
  // kAllLanguages in step.
  for (const Language language : kAllLanguages) {
    EXPECT_EQ(languageFromRawValue(rawValue(language)), language);
  }
}

TEST(LanguageTest, DisplayNamesAreTheLanguagesOwnNames) {
  EXPECT_EQ(displayName(Language::japanese), "日本語");
  // Each name is written in its own script; the Chinese ones name their region in full-width
  // parentheses.
  EXPECT_EQ(displayName(Language::traditionalChinese), "繁體中文（台灣）");
  EXPECT_EQ(displayName(Language::simplifiedChinese), "简体中文（中国大陆）");
  EXPECT_EQ(displayName(Language::korean), "한국어");
}

TEST(LanguageTest, TextPicksTheLanguagesColumn) {
  // text selects the cell for a key in the given language's column.
  EXPECT_EQ(text(Language::korean, TextKey::passwordRetryLater), "시도 횟수를 초과했습니다. 30초 후 다시 시도하세요.");
  EXPECT_EQ(text(Language::japanese, TextKey::menuShow), "Tessaryを開く");
  EXPECT_EQ(text(Language::japanese, TextKey::duplicate), "この金庫は登録済みです。");
  EXPECT_EQ(text(Language::traditionalChinese, TextKey::duplicate), "這個保險箱已加入。");
  EXPECT_EQ(text(Language::simplifiedChinese, TextKey::duplicate), "此保险箱已添加。");
  EXPECT_EQ(text(Language::korean, TextKey::duplicate), "이미 등록된 금고입니다.");
}

}  // namespace
}  // namespace lockcore
