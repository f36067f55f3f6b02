#pragma once

#include <cstddef>
#include <string_view>

namespace tessarybase::utf8 {

// The length of the well-formed UTF-8 sequence starting at `at`, or 0 when the bytes there are
// not one (a stray continuation byte, an overlong form, a surrogate, a cut-off sequence).
std::size_t sequenceLength(std::string_view text, std::size_t at) noexcept;

bool isValid(std::string_view text) noexcept;

// The longest prefix of at most `limit` bytes that does not cut a sequence of valid text.
std::string_view prefix(std::string_view text, std::size_t limit) noexcept;

}  // namespace tessarybase::utf8
