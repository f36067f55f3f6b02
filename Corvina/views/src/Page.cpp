/*
 * Maps each Page to its raw string, title key and sidebar symbol through one constexpr table.
 * rawValue, titleKey and sidebarSymbol index the table by the enum's numeric value, and
 * pageFromRawValue searches it in order.
 */
#include "views/Page.h"

namespace corvina {
namespace {

struct PageRow {
  Page page;
  std::string_view raw;
  lockcore::TextKey title;
  Symbol symbol;
};

// The array's size is tied to kAllPages.size(). row() indexes it by enum value, so the rows must
// stay in the same order as the Page enumerators.
constexpr std::array<PageRow, kAllPages.size()> kRows{{
    {Page::overview, "overview", lockcore::TextKey::overview, Symbol::squareGrid2x2},
    {Page::vaults, "vaults", lockcore::TextKey::vaults, Symbol::lockSquare},
    {Page::apps, "apps", lockcore::TextKey::apps, Symbol::appBadge},
    {Page::settings, "settings", lockcore::TextKey::settings, Symbol::sliderHorizontal3},
}};

constexpr const PageRow& row(Page page) noexcept { return kRows[static_cast<std::size_t>(page)]; }

}  // namespace

std::string_view rawValue(Page page) noexcept { return row(page).raw; }

std::optional<Page> pageFromRawValue(std::string_view raw) noexcept {
  for (const PageRow& candidate : kRows) {
    // Matching is an exact, case-sensitive comparison. A string that matches no row gives nullopt.
    if (candidate.raw == raw) return candidate.page;
  }
  return std::nullopt;
}

lockcore::TextKey titleKey(Page page) noexcept { return row(page).title; }

Symbol sidebarSymbol(Page page) noexcept { return row(page).symbol; }

}  // namespace corvina
