#pragma once

#include "views/Symbol.h"

#include "LockCore/TextKey.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvina {

// The pages of the main window, in sidebar order.
enum class Page : std::uint8_t { overview, vaults, apps, settings };

inline constexpr std::array kAllPages{Page::overview, Page::vaults, Page::apps, Page::settings};

// "overview", "vaults", "apps" or "settings".
std::string_view rawValue(Page page) noexcept;
std::optional<Page> pageFromRawValue(std::string_view raw) noexcept;

// The page's title: the text key of the same name.
lockcore::TextKey titleKey(Page page) noexcept;

Symbol sidebarSymbol(Page page) noexcept;

}  // namespace corvina
