/*
 * Checks that SecretBuffer keeps exactly the bytes appended, including a zero byte and non-ASCII
 * ones. It also checks that no copy of them survives in memory it releases, whether through wipe,
 * destruction, growth or move assignment. FreedBlockWatch reports whether a block was freed and
 * whether it was all zero at that moment, and wipeString is held to the same rule for a
 * std::string.
 */
#include "TessaryBase/SecretBuffer.h"

#include "fixtures/FreedBlockWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tessary::test::FreedBlockWatch;
using tessarybase::SecretBuffer;

bool allZero(std::span<const std::uint8_t> bytes) {
  return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == 0; });
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(FreedBlockWatch, SeesABlockFreedWithItsSecretStillInside) {
  // Shows the watch would catch a buffer that is released without being wiped.
  auto plain = std::make_unique<std::vector<std::uint8_t>>(bytesOf("not wiped"));
  // A plain vector is freed without wiping, so the watch must report freed but not zero, which
  // shows the later zero checks are able to fail.
  const FreedBlockWatch watch(plain->data(), plain->size());
  plain.reset();
  EXPECT_TRUE(watch.freed());
  EXPECT_FALSE(watch.zeroWhenFreed());
}

TEST(SecretBuffer, HoldsTheAppendedBytesUntilWiped) {
  SecretBuffer buffer(4);
  buffer.append("ab");
  buffer.append(std::uint8_t{0});
  // A multi-byte UTF-8 sequence goes in as its individual bytes.
  buffer.append("\xe6\x97\xa5");
  EXPECT_EQ(std::vector<std::uint8_t>(buffer.bytes().begin(), buffer.bytes().end()),
            bytesOf(std::string_view("ab\0\xe6\x97\xa5", 6)));

  buffer.wipe();
  // wipe zeroes the bytes in place and keeps the size.
  EXPECT_EQ(buffer.size(), 6U);
  EXPECT_TRUE(allZero(buffer.bytes()));
}

TEST(SecretBuffer, ZeroesItsMemoryBeforeReleasingIt) {
  auto buffer = std::make_unique<SecretBuffer>();
  buffer->append("password");
  const FreedBlockWatch watch(buffer->bytes().data(), buffer->size());
  buffer.reset();
  EXPECT_TRUE(watch.freed());
  EXPECT_TRUE(watch.zeroWhenFreed());
}

TEST(SecretBuffer, LeavesNoCopyBehindWhenItGrows) {
  // A capacity of 1 holding one byte forces the 1000-byte append into a larger block, and the old
  // block must be zero when it is freed.
  SecretBuffer buffer(1);
  buffer.append("p");
  const FreedBlockWatch watch(buffer.bytes().data(), 1);
  buffer.append(std::string(1000, 'q'));
  EXPECT_TRUE(watch.freed());
  EXPECT_TRUE(watch.zeroWhenFreed());
}

TEST(SecretBuffer, MovesWithoutCopyingAndZeroesWhatItReplaces) {
  SecretBuffer source;
  source.append("first");
  const std::uint8_t* const block = source.bytes().data();
  SecretBuffer moved(std::move(source));
  EXPECT_EQ(moved.bytes().data(), block);
  // A moved-from buffer is left empty.
  EXPECT_EQ(source.size(), 0U);  // NOLINT(bugprone-use-after-move): the moved-from state is the point

  SecretBuffer replacement;
  replacement.append("second");
  const FreedBlockWatch watch(block, 5);
  moved = std::move(replacement);
  EXPECT_TRUE(watch.freed());
  EXPECT_TRUE(watch.zeroWhenFreed());
  EXPECT_EQ(std::vector<std::uint8_t>(moved.bytes().begin(), moved.bytes().end()), bytesOf("second"));
}

TEST(WipeString, ZeroesTheWholeStringBeforeItIsReleased) {
  auto text = std::make_unique<std::string>(100, 's');
  // resize to 10 keeps the 100-byte capacity, and the watch covers all 100 bytes, so wipeString
  // must also clear the bytes past the size.
  text->resize(10);
  const FreedBlockWatch watch(text->data(), 100);
  tessarybase::wipeString(*text);
  EXPECT_TRUE(text->empty());
  text.reset();
  EXPECT_TRUE(watch.freed());
  EXPECT_TRUE(watch.zeroWhenFreed());
}

}  // namespace
