#pragma once

#include "TessaryBase/SecretBuffer.h"

#include <cstddef>
#include <vector>

namespace diskimage {

inline constexpr std::size_t kMaximumPasswordBytes = 1024;

// Reads exactly `count` passwords from standard input, each ended by one zero byte, and nothing
// after the last. Each password is 1 to 1,024 bytes without CR or LF: gocryptfs reads a password
// up to the first line break, so such a password could not be handed on intact. Every buffer that
// held the input is zeroed. Throws ToolError; the reason never quotes the input.
std::vector<tessarybase::SecretBuffer> readPasswords(std::size_t count);

}  // namespace diskimage
