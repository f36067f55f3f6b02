/*
 * Checks a verb's arguments against its fixed word list, collecting the words at value positions
 * and requiring each literal exactly, and throws the usage line on any mismatch.
 */
#include "Arguments.h"

#include "ToolError.h"

#include <string>

namespace diskimage {

std::vector<std::string_view> matchArguments(std::string_view verb, std::span<const std::string_view> arguments,
                                             std::span<const Word> syntax) {
  std::vector<std::string_view> values;
  // The count must match first: the attach list has five words, so four arguments fail before the
  // loop starts.
  bool matches = arguments.size() == syntax.size();
  for (std::size_t index = 0; matches && index < syntax.size(); ++index) {
    if (syntax[index].isValue) {
      values.push_back(arguments[index]);
    } else {
      matches = arguments[index] == syntax[index].text;
    }
  }
  if (!matches) {
    std::string usage = "usage: ";
    usage.append(verb);
    // The usage line lists every word, value names included, as in "usage: chpass PATH
    // -oldstdinpass -newstdinpass".
    for (const Word& word : syntax) usage.append(" ").append(word.text);
    throw ToolError(usage);
  }
  return values;
}

}  // namespace diskimage
