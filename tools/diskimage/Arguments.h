#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace diskimage {

// One word of a verb's fixed argument list: a literal the caller must give as it is, or the
// place of a value.
struct Word {
  std::string_view text;
  bool isValue = false;
};

constexpr Word literal(std::string_view text) { return {text, false}; }
constexpr Word value(std::string_view name) { return {name, true}; }

// Matches the arguments after the verb against the verb's list and returns the values in
// order. Anything else throws ToolError with the verb's usage.
std::vector<std::string_view> matchArguments(std::string_view verb, std::span<const std::string_view> arguments,
                                             std::span<const Word> syntax);

}  // namespace diskimage
