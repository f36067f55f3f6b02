/*
 * Maps each TextKey to its name as text and back, spelling the names from the LOCKCORE_TEXT_KEYS
 * list.
 */
#include "LockCore/TextKey.h"

namespace lockcore {
namespace {

constexpr std::array<std::string_view, kAllTextKeys.size()> kRawValues{
#define LOCKCORE_TEXT_KEY_NAME(name) #name,
    LOCKCORE_TEXT_KEYS(LOCKCORE_TEXT_KEY_NAME)
#undef LOCKCORE_TEXT_KEY_NAME
};

}  // namespace

// Indexes by the key's numeric value, so that value must be the key's position in the list.
std::string_view rawValue(TextKey key) noexcept { return kRawValues[static_cast<std::size_t>(key)]; }

// Compares against every key in turn; an unknown name gives nullopt.
std::optional<TextKey> textKeyFromRawValue(std::string_view raw) noexcept {
  for (const TextKey key : kAllTextKeys) {
    if (rawValue(key) == raw) return key;
  }
  return std::nullopt;
}

}  // namespace lockcore
