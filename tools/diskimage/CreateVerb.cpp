/*
 * Implements the create verb: the command line must match a fixed syntax in which SPARSEBUNDLE,
 * APFS and AES-256 are literal words and only the size, volume name and path vary. The size is
 * parsed before any password is read, then the image is made from the three values and the one
 * password.
 */
#include "Arguments.h"
#include "Image.h"
#include "Passwords.h"
#include "ToolError.h"
#include "Verbs.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace diskimage::verbs {
namespace {

// Larger than any disk; the size is only recorded.
constexpr std::uint64_t kMaximumSizeGB = std::uint64_t{1} << 20;

// "20g": whole gigabytes, no sign and no other unit.
std::uint64_t parseSize(std::string_view size) {
  // Stays 0 unless from_chars parses digits, and 0 is refused below.
  std::uint64_t gigabytes = 0;
  const char* const end = size.data() + size.size();
  const auto [last, error] = std::from_chars(size.data(), end, gigabytes);
  // The order matters: last + 1 != end is tested before *last is read, so "20" (last at end) is
  // refused without reading past the text. "20g" gives 20; "20G", "20gb", "-5g" and "0g" fail. The
  // upper bound is 2^20.
  if (error != std::errc{} || last + 1 != end || *last != 'g' || gigabytes == 0 || gigabytes > kMaximumSizeGB) {
    throw ToolError({"the size must be a whole number of gigabytes from 1g to ", std::to_string(kMaximumSizeGB), "g"});
  }
  return gigabytes;
}

}  // namespace

void create(Arguments arguments) {
  static constexpr std::array kSyntax{literal("-size"),        value("SIZE"),         literal("-type"),
                                      literal("SPARSEBUNDLE"), literal("-fs"),        literal("APFS"),
                                      literal("-volname"),     value("NAME"),         literal("-encryption"),
                                      literal("AES-256"),      literal("-stdinpass"), value("PATH")};
  // The values come in the order of the value slots: [0] SIZE, [1] NAME, [2] PATH.
  const auto values = matchArguments("create", arguments, kSyntax);
  const std::uint64_t sizeGB = parseSize(values[0]);
  const auto passwords = readPasswords(1);
  Image::create(std::string(values[2]), std::string(values[1]), sizeGB, passwords[0]);
}

}  // namespace diskimage::verbs
