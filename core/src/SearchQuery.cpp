#include "LockCore/SearchQuery.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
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

std::unique_ptr<icu::RuleBasedCollator> primaryCollator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(searchLocale(), status));
  if (U_FAILURE(status) || dynamic_cast<icu::RuleBasedCollator*>(collator.get()) == nullptr) return nullptr;
  // Primary strength ignores case and diacritics.
  collator->setStrength(icu::Collator::PRIMARY);
  return std::unique_ptr<icu::RuleBasedCollator>(static_cast<icu::RuleBasedCollator*>(collator.release()));
}

// Printable ASCII: every such character has its own primary weight, letters equal to their
// other case, so where the locale tailors none of them a case-blind byte search agrees with ICU.
bool isPrintableAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char byte) { return byte >= 0x20 && byte <= 0x7e; });
}

char lowered(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

bool containsIgnoringCase(std::string_view text, std::string_view loweredTerm) {
  const auto found = std::ranges::search(text, loweredTerm, {}, lowered);
  return !found.empty();
}

bool tailorsPrintableAscii(const icu::RuleBasedCollator& collator) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::UnicodeSet> tailored(collator.getTailoredSet(status));
  if (U_FAILURE(status) || tailored == nullptr) return true;
  if (!tailored->containsNone(0x20, 0x7e)) return true;
  // Contractions ("aa" in Danish, "ch" in Czech) are the set's strings.
  icu::UnicodeSetIterator strings(*tailored);
  strings.skipToStrings();
  while (strings.next()) {
    const UChar32 first = strings.getString().char32At(0);
    if (first >= 0x20 && first <= 0x7e) return true;
  }
  return false;
}

// A field, converted for ICU only when a term needs it.
struct Haystack {
  std::string_view utf8;
  bool ascii;
  std::optional<icu::UnicodeString> utf16;
};

}  // namespace

// The terms, a primary-strength collator and one search per term (with the term's lowered
// bytes where the byte search agrees); null searches when the collator could not be made,
// which matches nothing rather than everything.
struct SearchQuery::Prepared {
  explicit Prepared(std::string_view query) : terms(lockcore::terms(fromUtf8(query))) {
    if (terms.empty()) return;
    collator = primaryCollator();
    if (!collator) return;
    const bool bytesAgree = !tailorsPrintableAscii(*collator);
    for (const icu::UnicodeString& term : terms) {
      UErrorCode status = U_ZERO_ERROR;
      // ICU refuses an empty text, so the term stands in until the first field is set.
      auto search = std::make_unique<icu::StringSearch>(term, term, collator.get(), nullptr, status);
      if (U_FAILURE(status)) return;
      searches.push_back(std::move(search));
      std::string bytes;
      term.toUTF8String(bytes);
      if (bytesAgree && isPrintableAscii(bytes)) {
        std::ranges::transform(bytes, bytes.begin(), lowered);
        asciiTerms.emplace_back(std::move(bytes));
      } else {
        asciiTerms.emplace_back();
      }
    }
    usable = true;
  }

  bool foundInAny(std::size_t term) {
    for (Haystack& haystack : haystacks) {
      const bool found = asciiTerms[term] && haystack.ascii ? containsIgnoringCase(haystack.utf8, *asciiTerms[term])
                                                            : foundByIcu(*searches[term], haystack);
      if (found) return true;
    }
    return false;
  }

  static bool foundByIcu(icu::StringSearch& search, Haystack& haystack) {
    if (!haystack.utf16) haystack.utf16 = fromUtf8(haystack.utf8);
    UErrorCode status = U_ZERO_ERROR;
    search.setText(*haystack.utf16, status);
    const std::int32_t position = search.first(status);
    return U_SUCCESS(status) && position != USEARCH_DONE;
  }

  std::vector<icu::UnicodeString> terms;
  std::unique_ptr<icu::RuleBasedCollator> collator;
  std::vector<std::unique_ptr<icu::StringSearch>> searches;
  std::vector<std::optional<std::string>> asciiTerms;
  std::vector<Haystack> haystacks;
  bool usable = false;
};

SearchQuery::SearchQuery(std::string_view query) : prepared_(std::make_unique<Prepared>(query)) {}

SearchQuery::~SearchQuery() = default;

bool SearchQuery::accepts(std::span<const std::string_view> fields) {
  Prepared& prepared = *prepared_;
  if (prepared.terms.empty()) return true;
  if (!prepared.usable) return false;
  prepared.haystacks.clear();
  for (const std::string_view field : fields) {
    // ICU refuses to search an empty text, and an empty field holds no term anyway.
    if (!field.empty()) prepared.haystacks.push_back({field, isPrintableAscii(field), std::nullopt});
  }
  if (prepared.haystacks.empty()) return false;
  for (std::size_t term = 0; term < prepared.terms.size(); ++term) {
    if (!prepared.foundInAny(term)) return false;
  }
  return true;
}

bool SearchQuery::matches(std::string_view query, std::span<const std::string> fields) {
  std::vector<std::string_view> views(fields.begin(), fields.end());
  return SearchQuery(query).accepts(views);
}

}  // namespace lockcore
