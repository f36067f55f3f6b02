#include "LockCore/Json.h"

namespace lockcore {

std::string encodeJson(const Json& value) {
  // A "/" can only occur inside a string in compact JSON, so escaping every one is exact.
  const std::string compact = value.dump(-1, ' ', false, Json::error_handler_t::strict);
  std::string escaped;
  escaped.reserve(compact.size());
  for (const char character : compact) {
    if (character == '/') escaped += '\\';
    escaped += character;
  }
  return escaped;
}

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    // Besides syntax errors, a number too large for a double ("1e400") fails the parse.
    throw DecodingError("not valid JSON");
  }
}

const Json& requireMember(const Json& object, std::string_view key) {
  if (!object.is_object()) throw DecodingError("expected an object");
  const auto found = object.find(key);
  if (found == object.end()) throw DecodingError("missing key \"" + std::string(key) + "\"");
  return *found;
}

std::string requireString(const Json& object, std::string_view key) {
  const Json& value = requireMember(object, key);
  if (!value.is_string()) throw DecodingError("\"" + std::string(key) + "\" is not a string");
  return value.get<std::string>();
}

std::int64_t requireInteger(const Json& object, std::string_view key) {
  const Json& value = requireMember(object, key);
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      throw DecodingError("\"" + std::string(key) + "\" is out of range");
    }
    return value.get<std::int64_t>();
  }
  throw DecodingError("\"" + std::string(key) + "\" is not an integer");
}

bool requireBoolean(const Json& object, std::string_view key) {
  const Json& value = requireMember(object, key);
  if (!value.is_boolean()) throw DecodingError("\"" + std::string(key) + "\" is not a boolean");
  return value.get<bool>();
}

}  // namespace lockcore
