/*
 * Makes random version-4 UUIDs, parses the 36-character dashed text form with hex digits in either
 * case, and prints that form with uppercase digits.
 */
#include "LockCore/Uuid.h"

#include "LockCore/RandomSource.h"

#include <array>
#include <string_view>

namespace lockcore {
namespace {

// Text positions of the dashes, which split the digits into groups of 8, 4, 4, 4 and 12.
constexpr std::array<std::size_t, 4> kDashPositions{8, 13, 18, 23};
constexpr std::size_t kTextLength = 36;

int hexValue(char character) noexcept {
  if (character >= '0' && character <= '9') return character - '0';
  if (character >= 'a' && character <= 'f') return character - 'a' + 10;
  if (character >= 'A' && character <= 'F') return character - 'A' + 10;
  return -1;
}

bool isDashPosition(std::size_t index) noexcept {
  for (const std::size_t position : kDashPositions) {
    if (position == index) return true;
  }
  return false;
}

}  // namespace

Uuid Uuid::random() {
  Bytes bytes{};
  RandomSource::system().fill(bytes);
  // Keeps the low nibble and sets the high one to 4, so 0xA7 becomes 0x47.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Sets the top two bits to 10, so 0xFF becomes 0xBF.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) noexcept {
  if (text.size() != kTextLength) return std::nullopt;
  Bytes bytes{};
  std::size_t byteIndex = 0;
  // A dash advances the index by one and a hex pair by two, so the 32 digits fill exactly 16
  // bytes.
  for (std::size_t index = 0; index < kTextLength;) {
    if (isDashPosition(index)) {
      if (text[index] != '-') return std::nullopt;
      ++index;
      continue;
    }
    const int high = hexValue(text[index]);
    // index + 1 stays below 36, because every group has an even number of digits and so ends with
    // a whole pair.
    const int low = hexValue(text[index + 1]);
    if (high < 0 || low < 0 || isDashPosition(index + 1)) return std::nullopt;
    bytes[byteIndex++] = static_cast<std::uint8_t>(high * 16 + low);
    index += 2;
  }
  return Uuid(bytes);
}

std::string Uuid::toString() const {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  text.reserve(kTextLength);
  for (std::size_t index = 0; index < bytes_.size(); ++index) {
    // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the positions
    // fromString expects.
    if (index == 4 || index == 6 || index == 8 || index == 10) text += '-';
    text += kDigits[bytes_[index] >> 4];
    text += kDigits[bytes_[index] & 0x0F];
  }
  return text;
}

}  // namespace lockcore
