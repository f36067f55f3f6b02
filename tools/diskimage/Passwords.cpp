/*
 * Reads a set number of zero-terminated passwords from standard input into SecretBuffers: the
 * input is read once up to a bound, then split at zero bytes, and each piece is checked before it
 * is copied out.
 */
#include "Passwords.h"

#include "TessaryBase/ReadToEnd.h"
#include "ToolError.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace diskimage {

using tessarybase::SecretBuffer;

namespace {

// Standard input to its end, or once more than `limit` bytes have come.
SecretBuffer readInput(std::size_t limit) {
  SecretBuffer input(limit);
  tessarybase::readToEnd(STDIN_FILENO, limit, input, "cannot read the password from standard input");
  return input;
}

void checkPassword(std::span<const std::uint8_t> password) {
  if (password.empty()) throw ToolError("the password is empty");
  if (password.size() > kMaximumPasswordBytes)
    throw ToolError({"the password is longer than ", std::to_string(kMaximumPasswordBytes), " bytes"});
  const bool hasLineBreak =
      std::any_of(password.begin(), password.end(), [](std::uint8_t byte) { return byte == '\r' || byte == '\n'; });
  if (hasLineBreak) throw ToolError("the password contains a line break");
}

}  // namespace

std::vector<SecretBuffer> readPasswords(std::size_t count) {
  // There is room for `count` passwords of the maximum length plus one terminator each: for 2
  // passwords the bound is 2 × 1,025 = 2,050 bytes.
  const SecretBuffer input = readInput(count * (kMaximumPasswordBytes + 1));
  std::span<const std::uint8_t> rest = input.bytes();
  std::vector<SecretBuffer> passwords;
  passwords.reserve(count);
  while (passwords.size() < count) {
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    if (end == rest.end()) break;
    const auto password = rest.first(static_cast<std::size_t>(end - rest.begin()));
    checkPassword(password);
    passwords.emplace_back(password.size());
    passwords.back().append(password);
    // Input "ab\0cd\0" gives "ab" and then "cd". Skipping size + 1 also passes over the
    // terminator, and two zero bytes in a row give an empty password, which checkPassword rejects.
    rest = rest.subspan(password.size() + 1);
  }
  // Too few terminators, or bytes after the last one, fail in the same way.
  if (passwords.size() != count || !rest.empty()) {
    throw ToolError({"expected ", std::to_string(count), count == 1 ? " password" : " passwords",
                     " on standard input, each ended by a zero byte"});
  }
  return passwords;
}

}  // namespace diskimage
