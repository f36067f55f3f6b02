#include "LockCore/SearchQuery.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace lockcore {
namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Splits at every White_Space character (U+3000 and line breaks included); no empty terms.
std::vector<icu::UnicodeString> terms(const icu::UnicodeString& query) {
  std::vector<icu::UnicodeString> result;
  std::int32_t start = 0;
  std::int32_t index = 0;
  while (index < query.length()) {
    const UChar32 character = query.char32At(index);
    const std::int32_t next = query.moveIndex32(index, 1);
    if (u_isUWhiteSpace(character)) {
      if (index > start) result.emplace_back(query, start, index - start);
      start = next;
    }
    index = next;
  }
  if (query.length() > start) result.emplace_back(query, start, query.length() - start);
  return result;
}

// The POSIX locale's collation orders ASCII by code point, with case as a primary difference;
// it stands for "no locale chosen", so the root collation is used instead.
icu::Locale searchLocale() {
  const icu::Locale& locale = icu::Locale::getDefault();
  return std::strcmp(locale.getVariant(), "POSIX") == 0 ? icu::Locale::getRoot() : locale;
}

// Whether any non-empty field holds the term; the search object is reused for every field.
bool foundInAny(const icu::UnicodeString& term, const std::vector<icu::UnicodeString>& fields,
                icu::RuleBasedCollator& collator) {
  const auto first =
      std::find_if(fields.begin(), fields.end(), [](const icu::UnicodeString& field) { return !field.isEmpty(); });
  if (first == fields.end()) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::StringSearch search(term, *first, &collator, nullptr, status);
  if (U_FAILURE(status)) return false;
  for (auto field = first; field != fields.end(); ++field) {
    // ICU refuses to search an empty text.
    if (field->isEmpty()) continue;
    search.setText(*field, status);
    const std::int32_t position = search.first(status);
    if (U_FAILURE(status)) return false;
    if (position != USEARCH_DONE) return true;
  }
  return false;
}

}  // namespace

bool SearchQuery::matches(std::string_view query, std::span<const std::string> fields) {
  const std::vector<icu::UnicodeString> needles = terms(fromUtf8(query));
  if (needles.empty()) return true;
  if (fields.empty()) return false;

  std::vector<icu::UnicodeString> haystacks;
  haystacks.reserve(fields.size());
  for (const std::string& field : fields) haystacks.push_back(fromUtf8(field));

  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(searchLocale(), status));
  auto* const ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
  if (U_FAILURE(status) || ruleBased == nullptr) return false;
  // Primary strength ignores case and diacritics.
  ruleBased->setStrength(icu::Collator::PRIMARY);

  return std::all_of(needles.begin(), needles.end(),
                     [&](const icu::UnicodeString& needle) { return foundInAny(needle, haystacks, *ruleBased); });
}

}  // namespace lockcore
