/*
 * Checks command-line reading: parseStartOptions accepts only "--background", repeated or not, and
 * gives nullopt for anything else, while asksForVersion scans argv from index 1, so the program
 * name itself never counts.
 */
#include "app/StartOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

namespace corvina {
namespace {

std::optional<StartOptions> parse(std::vector<std::string_view> arguments) { return parseStartOptions(arguments); }

TEST(StartOptionsTest, OnlyTheBackgroundOptionIsKnown) {
  EXPECT_EQ(parse({}), StartOptions{});
  EXPECT_EQ(parse({"--background"}), StartOptions{.background = true});
  // A repeated option is accepted, not refused as a duplicate.
  EXPECT_EQ(parse({"--background", "--background"}), StartOptions{.background = true});
  for (const std::string_view unknown : {"--bckground", "-b", "background", "", "--version"}) {
    EXPECT_EQ(parse({unknown}), std::nullopt) << unknown;
  }
}

TEST(StartOptionsTest, TheVersionIsAskedForAnywhereAfterTheProgramName) {
  std::array<char*, 3> argv{const_cast<char*>("tessary"), const_cast<char*>("--background"),
                            const_cast<char*>("--version")};
  EXPECT_TRUE(asksForVersion(3, argv.data()));
  // With argc 2 the "--version" at index 2 lies outside the scanned range.
  EXPECT_FALSE(asksForVersion(2, argv.data()));
  std::array<char*, 1> named{const_cast<char*>("--version")};  // the program's own name
  EXPECT_FALSE(asksForVersion(1, named.data()));
}

}  // namespace
}  // namespace corvina
