#pragma once

#include "LockCore/TextKey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lockcore {

// The character class of a password; the whole password policy (1 to 30 ASCII characters).
enum class PasswordKind : std::uint8_t { digits, letters, alphanumeric, alphanumericSymbols };

inline constexpr std::array kAllPasswordKinds{PasswordKind::digits, PasswordKind::letters, PasswordKind::alphanumeric,
                                              PasswordKind::alphanumericSymbols};

// The 32 printable ASCII punctuation characters allowed by alphanumericSymbols.
inline constexpr std::string_view kPasswordSymbols = "!@#$%^&*()_+-=[]{};:',.<>?/\\|`~\"";

inline constexpr std::size_t kMaximumPasswordBytes = 30;

std::string_view rawValue(PasswordKind kind) noexcept;
std::optional<PasswordKind> passwordKindFromRawValue(std::string_view raw) noexcept;

// The label of the kind in the pickers.
TextKey labelKey(PasswordKind kind) noexcept;

// True when every UTF-8 byte of the password is in the kind's set and there are 1 to 30 of them.
bool accepts(PasswordKind kind, std::string_view password) noexcept;

}  // namespace lockcore
