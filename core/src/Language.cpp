/*
 * Maps each Language to its tag and display name through a table indexed by the language's numeric
 * value, and picks a language from a list of locale identifiers. A compile-time check ties each
 * value to its position in kAllLanguages, which lets rawValue, displayName and text index their
 * arrays directly; languageFromRawValue inverts rawValue by a linear search.
 */
#include "LockCore/Language.h"

namespace lockcore {
namespace {

// One row per language: the tag that languageFromRawValue compares against, and the name shown to
// the user.
struct LanguageNames {
  std::string_view tag;
  std::string_view displayName;
};

// Row i is read for the language whose value is i, so the rows must follow the order of
// kAllLanguages.
constexpr std::array<LanguageNames, kAllLanguages.size()> kNames{{
    {"ja", "日本語"},
    {"zh-Hant", "繁體中文（台灣）"},
    {"zh-Hans", "简体中文（中国大陆）"},
    {"ko", "한국어"},
}};

// A language's value is its position in kAllLanguages, which is also its column in the text table.
constexpr bool valuesArePositions() {
  for (std::size_t index = 0; index < kAllLanguages.size(); ++index) {
    if (static_cast<std::size_t>(kAllLanguages[index]) != index) return false;
  }
  // Also requires kAllLanguages to list exactly kLanguageCount languages, so every column of the
  // text table has a language.
  return kAllLanguages.size() == kLanguageCount;
}
// Checked at compile time, so renumbering the enumeration or reordering kAllLanguages stops the
// build instead of indexing the wrong row.
static_assert(valuesArePositions());

constexpr std::size_t position(Language language) noexcept { return static_cast<std::size_t>(language); }

// Any of the markers anywhere in the identifier picks traditional: "zh-TW", "zh-HK" and
// "zh-Hant-CN" are traditional, while "zh-CN" and a bare "zh" are simplified.
Language chineseScript(std::string_view identifier) noexcept {
  const bool traditional = identifier.find("Hant") != std::string_view::npos ||
                           identifier.find("TW") != std::string_view::npos ||
                           identifier.find("HK") != std::string_view::npos;
  return traditional ? Language::traditionalChinese : Language::simplifiedChinese;
}

}  // namespace

std::string_view rawValue(Language language) noexcept { return kNames[position(language)].tag; }

std::string_view displayName(Language language) noexcept { return kNames[position(language)].displayName; }

// Exact, case-sensitive search over kAllLanguages; an unknown or differently cased tag gives
// nullopt.
std::optional<Language> languageFromRawValue(std::string_view raw) noexcept {
  for (const Language language : kAllLanguages) {
    if (rawValue(language) == raw) return language;
  }
  return std::nullopt;
}

Language preferredLanguage(std::span<const std::string> identifiers) noexcept {
  // The first identifier of a supported language decides; prefixes are case-sensitive.
  for (const std::string_view identifier : identifiers) {
    if (identifier.starts_with("ja")) return Language::japanese;
    if (identifier.starts_with("ko")) return Language::korean;
    if (identifier.starts_with("zh")) return chineseScript(identifier);
  }
  // Reached when no identifier matched, including for an empty list.
  return Language::japanese;
}

std::string_view text(Language language, TextKey key) noexcept { return translations(key)[position(language)]; }

}  // namespace lockcore
