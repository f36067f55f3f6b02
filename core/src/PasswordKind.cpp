/*
 * Decides which bytes each password kind allows and maps kinds to their stored names and label
 * keys. accepts bounds the length and tests every byte with allows; passwordKindFromRawValue
 * inverts rawValue by a search over kAllPasswordKinds.
 */
#include "LockCore/PasswordKind.h"

namespace lockcore {
namespace {

// Compares the byte's value directly, so unlike the <cctype> classifiers the result does not
// depend on the locale.
constexpr bool isDigit(unsigned char byte) noexcept { return byte >= 0x30 && byte <= 0x39; }
constexpr bool isLetter(unsigned char byte) noexcept {
  return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A);
}
// Membership in kPasswordSymbols, which only the alphanumericSymbols kind consults.
constexpr bool isSymbol(unsigned char byte) noexcept {
  return kPasswordSymbols.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool allows(PasswordKind kind, unsigned char byte) noexcept {
  switch (kind) {
  case PasswordKind::digits: return isDigit(byte);
  case PasswordKind::letters: return isLetter(byte);
  case PasswordKind::alphanumeric: return isDigit(byte) || isLetter(byte);
  case PasswordKind::alphanumericSymbols: return isDigit(byte) || isLetter(byte) || isSymbol(byte);
  }
  // Reached only for a value outside the enumerators, which allows no byte.
  return false;
}

}  // namespace

std::string_view rawValue(PasswordKind kind) noexcept {
  switch (kind) {
  case PasswordKind::digits: return "digits";
  case PasswordKind::letters: return "letters";
  case PasswordKind::alphanumeric: return "alphanumeric";
  case PasswordKind::alphanumericSymbols: return "alphanumericSymbols";
  }
  return {};
}

// Exact, case-sensitive match; "Digits" gives nullopt.
std::optional<PasswordKind> passwordKindFromRawValue(std::string_view raw) noexcept {
  for (const PasswordKind kind : kAllPasswordKinds) {
    if (rawValue(kind) == raw) return kind;
  }
  return std::nullopt;
}

TextKey labelKey(PasswordKind kind) noexcept {
  switch (kind) {
  case PasswordKind::digits: return TextKey::digitsOnly;
  case PasswordKind::letters: return TextKey::lettersOnly;
  case PasswordKind::alphanumeric: return TextKey::lettersAndDigits;
  case PasswordKind::alphanumericSymbols: return TextKey::lettersDigitsSymbols;
  }
  return TextKey::lettersAndDigits;
}

// For digits, "0451" is accepted, "" is refused for being empty, and "12a" is refused at the 'a'.
bool accepts(PasswordKind kind, std::string_view password) noexcept {
  // Every allowed character is one ASCII byte, so a byte bound is a character bound.
  if (password.empty() || password.size() > kMaximumPasswordBytes) return false;
  for (const char character : password) {
    if (!allows(kind, static_cast<unsigned char>(character))) return false;
  }
  return true;
}

}  // namespace lockcore
