/*
 * Tests the Uuid type. fromString accepts only the 36-character hyphenated hex form, in either
 * letter case, and toString writes upper case. A default Uuid prints as all zeros, and random
 * gives version-4 values that are distinct and round-trip through text.
 */
#include "LockCore/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lockcore {
namespace {

// The bytes every spelling in the first test must parse to.
constexpr Uuid::Bytes kSampleBytes{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x4a, 0x6b,
                                   0x8c, 0x7d, 0x9e, 0x0f, 0xa1, 0xb2, 0xc3, 0xd4};

TEST(UuidTest, ReadsEitherCaseAndWritesUpperCase) {
  // Upper case, lower case and case mixed within one string must all give the same bytes.
  for (const std::string_view text : {"0a1b2c3d-4e5f-4a6b-8c7d-9e0fa1b2c3d4", "0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4",
                                      "0a1B2c3D-4E5f-4a6B-8C7d-9e0FA1b2C3d4"}) {
    const std::optional<Uuid> uuid = Uuid::fromString(text);
    ASSERT_TRUE(uuid) << text;
    EXPECT_EQ(uuid->bytes(), kSampleBytes);
    EXPECT_EQ(uuid->toString(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4");
  }
  EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(UuidTest, RejectsAnythingButTheStandardForm) {
  // Each string breaks one rule: a digit too few or too many, no hyphens, braces, a non-hex
  // character, a misplaced or doubled hyphen, spaces for hyphens, a leading space, or a URN
  // prefix.
  for (const std::string_view text : {
           "",
           "0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D",
           "0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D44",
           "0A1B2C3D4E5F4A6B8C7D9E0FA1B2C3D4",
           "{0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4}",
           "0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3DG",
           "0A1B2C3D-4E5F-4A6B-8C7D9-E0FA1B2C3D4",
           "0A1B2C3D 4E5F 4A6B 8C7D 9E0FA1B2C3D4",
           " 0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D",
           "0A1B2C3D-4E5F-4A6B-8C7D--E0FA1B2C3D4",
           "urn:uuid:0A1B2C3D-4E5F-4A6B-8C7D-9E",
       }) {
    EXPECT_EQ(Uuid::fromString(text), std::nullopt) << text;
  }
}

TEST(UuidTest, RandomUuidsAreVersionFourAndDistinct) {
  std::set<Uuid> seen;
  for (int round = 0; round < 64; ++round) {
    const Uuid uuid = Uuid::random();
    // The high nibble of byte 6 is the version, 4 for random UUIDs.
    EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
    // The top two bits of byte 8 are the variant, binary 10 for the standard layout.
    EXPECT_EQ(uuid.bytes()[8] >> 6, 2);
    EXPECT_EQ(Uuid::fromString(uuid.toString()), uuid);
    // Across 64 draws, no value may repeat.
    EXPECT_TRUE(seen.insert(uuid).second);
  }
}

}  // namespace
}  // namespace lockcore
