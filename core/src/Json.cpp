#include "LockCore/Json.h"

#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lockcore {
namespace {

// Builds the value as the parser reads it, refusing what a stored record never holds: nesting
// deeper than kMaximumJsonDepth and a key that occurs twice in one object (the second would
// silently win, and the next save would make that permanent). Members are appended without
// the ordered map's own lookup, which is linear and would make a large object quadratic; a
// hash set per open object finds duplicates instead.
// The JSON value's destructor only throws on a broken invariant of the JSON library.
class BoundedBuilder {  // NOLINT(bugprone-exception-escape)
public:
  Json take() { return std::move(root_); }
  const std::string& failure() const noexcept { return failure_; }

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(Json::number_integer_t value) { return add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    // "1e400" reads as infinity, which no record can hold and no encoder can write back.
    if (!std::isfinite(value)) return fail("a number out of range");
    return add(value);
  }
  bool string(Json::string_t& value) { return add(std::move(value)); }
  bool binary(Json::binary_t&) { return fail("binary data"); }

  bool start_object(std::size_t) {
    if (!open(Json::object())) return false;
    keys_.emplace_back();
    return true;
  }
  bool key(Json::string_t& key) {
    if (!keys_.back().insert(key).second) return fail("a key that occurs twice in one object");
    key_ = std::move(key);
    return true;
  }
  bool end_object() {
    keys_.pop_back();
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return fail("not valid JSON");
  }

private:
  bool fail(const char* reason) {
    failure_ = reason;
    return false;
  }

  // Stores the value in the innermost open container (or as the root) and returns where it went.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      auto& elements = container.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    auto& members = container.get_ref<Json::object_t&>();
    members.emplace_back(std::move(key_), std::move(value));
    return &members.back().second;
  }

  bool add(Json value) {
    place(std::move(value));
    return true;
  }

  // Only the innermost container ever grows, so the pointers to the open ones stay valid.
  bool open(Json container) {
    if (open_.size() >= kMaximumJsonDepth) return fail("nested too deeply");
    open_.push_back(place(std::move(container)));
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  std::vector<std::unordered_set<std::string>> keys_;  // of each open object
  std::string key_;                                    // the key of the member being read
  std::string failure_;
};

}  // namespace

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
  BoundedBuilder builder;
  // A fault does not throw here: it stops the parse and leaves its reason in the builder.
  const bool parsed = Json::sax_parse(text, &builder);
  if (!parsed) throw DecodingError(builder.failure());
  return builder.take();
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
