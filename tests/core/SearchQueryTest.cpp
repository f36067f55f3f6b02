#include "LockCore/SearchQuery.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lockcore {
namespace {

struct SearchCase {
  std::string query;
  std::vector<std::string> fields;
  bool expected;
};

std::string describe(const SearchCase& testCase) {
  std::string text = "query [" + testCase.query + "] fields";
  for (const std::string& field : testCase.fields) text += " [" + field + "]";
  return text;
}

const std::vector<SearchCase>& cases() {
  static const std::vector<SearchCase> all{
      // No terms: everything matches, even an item without fields.
      {"", {}, true},
      {"", {"a"}, true},
      {" \t\u3000 ", {}, true},
      {"\n\r\n\u2028", {"x"}, true},
      // Terms against no fields, or only empty ones.
      {"a", {}, false},
      {"a", {"", ""}, false},
      {"a", {"", "a"}, true},
      // Case and diacritics are ignored, in either direction.
      {"cafe", {"Café"}, true},
      {"CAFÉ", {"cafe"}, true},
      {"cafe", {"Cafe\u0301"}, true},
      {"VAULT", {"my vault"}, true},
      {"Ärger", {"arger"}, true},
      {"vaults", {"my vault"}, false},
      // Each term may be found in any field, but never across two fields.
      {"a b", {"xa", "by"}, true},
      {"b a", {"xa", "by"}, true},
      {"ab", {"a", "b"}, false},
      {"a c", {"xa", "by"}, false},
      {"a a", {"xa"}, true},
      // Every Unicode white space separates terms; other characters do not.
      {"a\u3000b", {"xa", "by"}, true},
      {"a\u00A0b", {"xa", "by"}, true},
      {"a\tb\nc", {"abc"}, true},
      {"a\u2003b", {"xa", "by"}, true},
      {"a-b", {"xa", "by"}, false},
      {"a_b", {"a_b"}, true},
      // Texts of the program's own languages.
      {"金庫", {"暗号化金庫"}, true},
      {"保險箱 加密", {"加密保險箱"}, true},
      {"금고", {"암호화 금고"}, true},
      {"暗号", {"金庫"}, false},
      // Paths are fields like any other.
      {"documents sparsebundle", {"Docs", "/home/a/.Tessary-Documents.sparsebundle"}, true},
      // Plain ASCII on either side, against other scripts and control characters.
      {"Vault 4", {"Vault 4321", "/x/Vault 4321.sparsebundle"}, true},
      {"ult-4", {"VAULT-432"}, true},
      {"e", {"\u00E9"}, true},
      {"\u00C9T\u00C9", {"ete"}, true},
      {"ab", {"a\u0001b"}, true},
      {"ab", {"a\u0300b"}, true},
      {"v", {"\uFF36"}, true},
      // Bytes that are not UTF-8 neither crash nor match ordinary text.
      {"\xff", {"abc"}, false},
  };
  return all;
}

// Runs every case under the given default locale, restoring the previous one afterwards.
class SearchQueryTest : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override { setDefault(icu::Locale(GetParam())); }
  void TearDown() override { setDefault(saved_); }

private:
  static void setDefault(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    ASSERT_TRUE(U_SUCCESS(status));
  }

  icu::Locale saved_ = icu::Locale::getDefault();
};

TEST_P(SearchQueryTest, MatchesEveryTermInSomeField) {
  for (const SearchCase& testCase : cases()) {
    EXPECT_EQ(SearchQuery::matches(testCase.query, testCase.fields), testCase.expected) << describe(testCase);
  }
}

// One prepared query tried on item after item, as a list filter does, answers each alike.
TEST_P(SearchQueryTest, APreparedQueryAnswersEachItemAsAFreshOneWould) {
  std::map<std::string, std::unique_ptr<SearchQuery>> prepared;
  for (const SearchCase& testCase : cases()) {
    prepared.try_emplace(testCase.query, std::make_unique<SearchQuery>(testCase.query));
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (const SearchCase& testCase : cases()) {
      const std::vector<std::string_view> fields(testCase.fields.begin(), testCase.fields.end());
      EXPECT_EQ(prepared.at(testCase.query)->accepts(fields), testCase.expected) << describe(testCase);
    }
  }
}

// en_US_POSIX is what a process started with LANG=C or no locale at all gets.
INSTANTIATE_TEST_SUITE_P(Locales, SearchQueryTest,
                         testing::Values("en_US_POSIX", "en_US", "de_DE", "ja_JP", "zh_Hant_TW", "zh_Hans_CN",
                                         "ko_KR"));

// Plain ASCII is matched without ICU where the locale leaves it as the root collation does;
// Danish and Czech tailor letter pairs ("aa", "ch"), so there the answers must still be ICU's.
TEST(SearchQueryAscii, AgreesWithIcusOwnSearchInEveryLocale) {
  const std::pair<const char*, const char*> pairs[] = {
      {"a", "aa"},  {"aa", "xaay"}, {"c", "ch"},  {"h", "chata"}, {"Ch", "xCHy"},  {"t4", "Vault42"},
      {"-", "a-b"}, {"z", "abc"},   {"B", "abc"}, {"~", "a~"},    {"ll", "calle"},
  };
  const icu::Locale saved = icu::Locale::getDefault();
  for (const char* name : {"en_US", "da_DK", "cs_CZ", "es_ES", "ja_JP"}) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(name), status));
    ASSERT_TRUE(U_SUCCESS(status));
    collator->setStrength(icu::Collator::PRIMARY);
    for (const auto& [term, field] : pairs) {
      icu::StringSearch search(icu::UnicodeString::fromUTF8(term), icu::UnicodeString::fromUTF8(field),
                               dynamic_cast<icu::RuleBasedCollator*>(collator.get()), nullptr, status);
      ASSERT_TRUE(U_SUCCESS(status));
      const bool icuFinds = search.first(status) != USEARCH_DONE;
      const std::vector<std::string> fields{field};
      EXPECT_EQ(SearchQuery::matches(term, fields), icuFinds) << name << ": [" << term << "] in [" << field << "]";
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(saved, status);
}

}  // namespace
}  // namespace lockcore
