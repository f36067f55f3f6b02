/*
 * Checks the UTF-8 helpers. isValid must accept exactly the well-formed byte sequences, and prefix
 * must cut text to a byte budget without splitting a multi-byte character.
 */
#include "TessaryBase/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessarybase;

// The boundaries of well-formed UTF-8, as the Unicode standard's table 3-7 draws them.
TEST(Utf8, AcceptsExactlyWellFormedText) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII and NUL", std::string("a\0b", 3), true},
      {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x94\x92", true},
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"stray continuation byte", "\x80", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut off", "\xE6\x97", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
  };
  // Streaming each case's name makes a failing case identifiable, since the expectation sits in a
  // loop.
  for (const Case& c : cases) EXPECT_EQ(utf8::isValid(c.text), c.valid) << c.name;
}

TEST(Utf8, APrefixNeverCutsACharacter) {
  const std::string text = "a\xE6\x97\xA5z";  // a, U+65E5 in three bytes, z
  EXPECT_EQ(utf8::prefix(text, 1), "a");
  EXPECT_EQ(utf8::prefix(text, 2), "a");
  // With a budget of 3 bytes, the three-byte character after "a" would need bytes 2 to 4, so only
  // "a" fits. With a budget of 4 it fits whole.
  EXPECT_EQ(utf8::prefix(text, 3), "a");
  EXPECT_EQ(utf8::prefix(text, 4), "a\xE6\x97\xA5");
  // A budget longer than the text returns the whole text.
  EXPECT_EQ(utf8::prefix(text, 10), text);
}

}  // namespace
