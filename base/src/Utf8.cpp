/*
 * Checks UTF-8 one sequence at a time: sequenceLength measures a single sequence, isValid walks a
 * whole string with it, and prefix cuts a string so as not to split a sequence.
 */
#include "TessaryBase/Utf8.h"

namespace tessarybase::utf8 {
namespace {

bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0U) == 0x80U; }

}  // namespace

// Needs at < text.size(); the answer is 0 for an invalid or truncated sequence.
std::size_t sequenceLength(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which rule out overlong forms,
  unsigned char high = 0xBF;  // surrogates and code points above U+10FFFF
  // Leads C0 and C1 could only start overlong two-byte forms, and F5 and above code points past
  // U+10FFFF, so they are refused.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  // For example, ED A0 80, a surrogate, fails here because after ED the second byte must be at
  // most 9F.
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t offset = 2; offset < length; ++offset) {
    if (!isContinuation(byte(offset))) return 0;
  }
  return length;
}

bool isValid(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string_view prefix(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && isContinuation(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}

}  // namespace tessarybase::utf8
