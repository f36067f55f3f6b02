#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lockcore {

// The matching rule of every search field: each whitespace-separated term of the query must be
// found in some field, ignoring case and diacritics under the current locale.
struct SearchQuery {
  SearchQuery() = delete;

  static bool matches(std::string_view query, std::span<const std::string> fields);
};

}  // namespace lockcore
