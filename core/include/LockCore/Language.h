#pragma once

#include "LockCore/TextKey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lockcore {

// The four display languages, in the column order of the text table.
enum class Language : std::uint8_t { japanese, traditionalChinese, simplifiedChinese, korean };

inline constexpr std::array kAllLanguages{Language::japanese, Language::traditionalChinese, Language::simplifiedChinese,
                                          Language::korean};

// The language tag: "ja", "zh-Hant", "zh-Hans" or "ko".
std::string_view rawValue(Language language) noexcept;

// The language's own name, as the language picker shows it.
std::string_view displayName(Language language) noexcept;

// Exactly the four tags, compared case-sensitively; anything else gives no language.
std::optional<Language> languageFromRawValue(std::string_view raw) noexcept;

// Picks the language from the system's preferred-language identifiers, most preferred first.
Language preferredLanguage(std::span<const std::string> identifiers) noexcept;

std::string_view text(Language language, TextKey key) noexcept;

}  // namespace lockcore
