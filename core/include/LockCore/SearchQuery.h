#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lockcore {

// The matching rule of every search field: each whitespace-separated term of the query must be
// found in some field, ignoring case and diacritics under the current locale.
//
// A query is prepared once (its terms, the collator and one search per term) and then tried on
// any number of items, which is what keeps a search over thousands of items quick.
class SearchQuery {
public:
  explicit SearchQuery(std::string_view query);
  ~SearchQuery();
  SearchQuery(const SearchQuery&) = delete;
  SearchQuery& operator=(const SearchQuery&) = delete;

  // Whether every term is found in some field. Not const: the searches are reused.
  bool accepts(std::span<const std::string_view> fields);

  static bool matches(std::string_view query, std::span<const std::string> fields);

private:
  struct Prepared;

  std::unique_ptr<Prepared> prepared_;
};

}  // namespace lockcore
