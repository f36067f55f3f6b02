#pragma once

#include <span>
#include <string_view>

namespace corvina {

struct JoinedPhrases {
  std::u16string_view text;
  std::u16string_view joined;
};

// Every Japanese text of the text table with its phrases joined, ordered by text. Made while
// building, by tessary-phrase-table.
std::span<const JoinedPhrases> joinedJapaneseTexts() noexcept;

}  // namespace corvina
