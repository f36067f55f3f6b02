/*
 * Tests which passwords each PasswordKind accepts: one to thirty characters, each drawn from that
 * kind's ASCII set, with nothing trimmed or folded. It also pins kPasswordSymbols to the 32
 * printable punctuation bytes, and the raw names to exact read-back. It checks each kind's label
 * key and that PasswordError compares by its code.
 */
#include "LockCore/PasswordError.h"
#include "LockCore/PasswordKind.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lockcore {
namespace {

// Whether digits, letters, alphanumeric and alphanumericSymbols accept the password, in that order.
using Verdicts = std::array<bool, 4>;

// One password and its expected verdict under each kind, indexed in kAllPasswordKinds order.
struct AcceptCase {
  std::string password;
  Verdicts expected;
};

// No kind accepts the password.
constexpr Verdicts kNone{false, false, false, false};

// Builds count copies of piece. With a multi-byte piece such as "日", the byte length is three
// times count.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) text += piece;
  return text;
}

TEST(PasswordKindTest, AcceptsOnlyOneToThirtyCharactersOfTheKindsSet) {
  // The 30 and 31 pairs place the length bound at each set's edge. Because only ASCII can pass,
  // characters and bytes coincide for every accepted password.
  const std::vector<AcceptCase> cases{
      {"", kNone},
      {"0123456789", {true, false, true, true}},
      {"abcxyzABCXYZ", {false, true, true, true}},
      {"aB3", {false, false, true, true}},
      {"aB3!", {false, false, false, true}},
      {repeated("7", 30), {true, false, true, true}},
      {repeated("7", 31), kNone},
      {repeated("z", 30), {false, true, true, true}},
      {repeated("z", 31), kNone},
      {repeated("~", 30), {false, false, false, true}},
      {repeated("~", 31), kNone},
      // Only ASCII counts: full-width and other digits, accented letters, CJK and emoji fail.
      {"\uFF10\uFF11\uFF12", kNone},
      {"\u0663", kNone},
      {"caf\u00E9", kNone},
      {"\uFF21", kNone},
      {"日本語", kNone},
      {repeated("日", 11), kNone},
      {"\U0001F512", kNone},
      // Nothing is trimmed or folded.
      {"a b", kNone},
      {" abc", kNone},
      {"abc ", kNone},
      {"abc\n", kNone},
      {"a\tb", kNone},
      {std::string("ab\0cd", 5), kNone},
      {"\x7F", kNone},
  };
  for (const AcceptCase& testCase : cases) {
    for (std::size_t index = 0; index < kAllPasswordKinds.size(); ++index) {
      const PasswordKind kind = kAllPasswordKinds[index];
      // A failure names the kind by its raw value and brackets the password, so leading or
      // trailing white space shows.
      EXPECT_EQ(accepts(kind, testCase.password), testCase.expected[index])
          << rawValue(kind) << " [" << testCase.password << "]";
    }
  }
}

TEST(PasswordKindTest, SymbolsAreExactlyThePrintableAsciiPunctuation) {
  EXPECT_EQ(kPasswordSymbols.size(), 32u);
  // Every byte value is tried alone, including NUL and the bytes from 0x80 up, which every kind
  // must refuse.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string single(1, static_cast<char>(byte));
    // 0x21 to 0x7E excludes space (0x20) and DEL (0x7F). Those 94 bytes minus 10 digits and 52
    // letters leave the 32 symbols the size check expects.
    const bool printable = byte >= 0x21 && byte <= 0x7E;
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    EXPECT_EQ(accepts(PasswordKind::alphanumericSymbols, single), printable) << byte;
    EXPECT_EQ(accepts(PasswordKind::alphanumeric, single), digit || letter) << byte;
    EXPECT_EQ(accepts(PasswordKind::letters, single), letter) << byte;
    EXPECT_EQ(accepts(PasswordKind::digits, single), digit) << byte;
  }
}

TEST(PasswordKindTest, RawValuesAreTheCaseNames) {
  // Names are listed in kAllPasswordKinds order, so one index pairs each kind with its name.
  const std::array<std::string_view, 4> names{"digits", "letters", "alphanumeric", "alphanumericSymbols"};
  for (std::size_t index = 0; index < kAllPasswordKinds.size(); ++index) {
    EXPECT_EQ(rawValue(kAllPasswordKinds[index]), names[index]);
    EXPECT_EQ(passwordKindFromRawValue(names[index]), kAllPasswordKinds[index]);
  }
  // Read-back is exact: a case change, trailing space, lower-cased camel case or a partial name
  // gives nullopt.
  for (const std::string_view unknown : {"", "Digits", "digits ", "alphanumericsymbols", "symbols"}) {
    EXPECT_EQ(passwordKindFromRawValue(unknown), std::nullopt) << unknown;
  }
}

TEST(PasswordKindTest, LabelsFollowThePickerOrder) {
  EXPECT_EQ(labelKey(PasswordKind::digits), TextKey::digitsOnly);
  EXPECT_EQ(labelKey(PasswordKind::letters), TextKey::lettersOnly);
  EXPECT_EQ(labelKey(PasswordKind::alphanumeric), TextKey::lettersAndDigits);
  EXPECT_EQ(labelKey(PasswordKind::alphanumericSymbols), TextKey::lettersDigitsSymbols);
}

TEST(PasswordErrorTest, ErrorsCompareByCase) {
  EXPECT_EQ(PasswordError(PasswordError::incorrect), PasswordError(PasswordError::incorrect));
  // Different codes must compare unequal through operator==.
  EXPECT_FALSE(PasswordError(PasswordError::incorrect) == PasswordError(PasswordError::retryLater));
}

}  // namespace
}  // namespace lockcore
