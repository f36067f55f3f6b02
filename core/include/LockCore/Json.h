#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace lockcore {

// Keys keep their declaration order when written.
using Json = nlohmann::ordered_json;

// A stored record that cannot be read back: wrong type, missing key, bad value.
class DecodingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Compact JSON with every "/" inside strings written as "\/", as the settings files have it.
std::string encodeJson(const Json& value);

// Deeper than any record we store; a bound keeps a hostile file from exhausting the stack.
inline constexpr std::size_t kMaximumJsonDepth = 64;

// Parses text; malformed JSON is a DecodingError.
Json parseJson(std::string_view text);

// Typed member access for decoders: a missing key or a value of another type is a DecodingError.
const Json& requireMember(const Json& object, std::string_view key);
std::string requireString(const Json& object, std::string_view key);
std::int64_t requireInteger(const Json& object, std::string_view key);
bool requireBoolean(const Json& object, std::string_view key);

}  // namespace lockcore
