/*
 * Pins down the JSON codec. Encoding is compact, keeps members in insertion order and escapes
 * forward slashes. Parsing throws DecodingError for malformed text, out-of-range numbers, nesting
 * beyond kMaximumJsonDepth and duplicate keys, including keys that only match once escapes are
 * decoded. The typed accessors requireString, requireInteger, requireBoolean and requireMember
 * throw the same error for a missing key, a non-object or a value of another type.
 */
#include "LockCore/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lockcore {
namespace {

TEST(JsonTest, EncodesCompactlyInDeclarationOrderWithEscapedSlashes) {
  Json value = Json::object();
  value["path"] = "/home/a/b";
  value["name"] = "金庫 \"x\"";
  value["list"] = Json::array({"a/b", 1, true, nullptr});
  // Keys come out in assignment order (path, name, list), not sorted. Each "/" becomes "\/", while
  // the non-ASCII name and its escaped quotes pass through as shown.
  EXPECT_EQ(encodeJson(value), R"({"path":"\/home\/a\/b","name":"金庫 \"x\"","list":["a\/b",1,true,null]})");
  // Parsing the encoded text must give back an equal value, so the slash escapes are undone on the
  // way in.
  EXPECT_EQ(parseJson(encodeJson(value)), value);
}

TEST(JsonTest, MalformedTextIsADecodingError) {
  // "1e400" and "-1e999" are well-formed numbers whose magnitude lies far outside a double's
  // range, so they are refused rather than clamped. "{} x" shows that anything after a complete
  // value is rejected.
  for (const std::string_view text : {"", "{", "{\"a\":}", "[1,]", "nul", "{} x", "1e400", "{\"a\":-1e999}"}) {
    EXPECT_THROW(parseJson(text), DecodingError) << text;
  }
}

TEST(JsonTest, TypedMembersRejectMissingKeysAndOtherTypes) {
  const Json object =
      parseJson(R"({"text":"t","count":-3,"flag":false,"real":1.5,"huge":18446744073709551615,"none":null})");
  EXPECT_EQ(requireString(object, "text"), "t");
  EXPECT_EQ(requireInteger(object, "count"), -3);
  EXPECT_FALSE(requireBoolean(object, "flag"));

  EXPECT_THROW(requireMember(object, "absent"), DecodingError);
  EXPECT_THROW(requireString(object, "count"), DecodingError);
  EXPECT_THROW(requireString(object, "none"), DecodingError);
  EXPECT_THROW(requireInteger(object, "real"), DecodingError);
  // 18446744073709551615 is 2^64 − 1, above any signed 64-bit integer, so requireInteger throws
  // instead of wrapping it.
  EXPECT_THROW(requireInteger(object, "huge"), DecodingError);
  // A boolean is never taken as 0 or 1.
  EXPECT_THROW(requireInteger(object, "flag"), DecodingError);
  EXPECT_THROW(requireBoolean(object, "text"), DecodingError);
  EXPECT_THROW(requireMember(parseJson("[1]"), "text"), DecodingError);
}

std::string nestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(std::size_t depth) {
  std::string text;
  // Each level opens an object with key "a", so depth 2 gives {"a":{"a":0}}.
  for (std::size_t level = 0; level < depth; ++level) text += R"({"a":)";
  text += "0";
  return text + std::string(depth, '}');
}

TEST(JsonTest, NestingIsBoundedSoADeepFileCannotExhaustTheStack) {
  // Exactly kMaximumJsonDepth levels still parse, so the bound is inclusive.
  EXPECT_NO_THROW(parseJson(nestedArrays(kMaximumJsonDepth)));
  EXPECT_NO_THROW(parseJson(nestedObjects(kMaximumJsonDepth)));
  // The deep one used to crash when the parsed value was copied.
  for (const std::size_t depth : {kMaximumJsonDepth + 1, std::size_t{100000}}) {
    EXPECT_THROW(parseJson(nestedArrays(depth)), DecodingError) << depth;
    EXPECT_THROW(parseJson(nestedObjects(depth)), DecodingError) << depth;
    // Over-deep nesting must also be refused when it sits inside an object member, not only at the
    // top level.
    EXPECT_THROW(parseJson(R"({"vaults":)" + nestedArrays(depth) + "}"), DecodingError) << depth;
  }
}

TEST(JsonTest, ADuplicateKeyAnywhereIsADecodingError) {
  for (const std::string_view text : {
           R"({"vaults":[{"id":1}],"vaults":[]})",
           R"({"a":1,"b":2,"a":1})",
           R"({"list":[{"x":1,"x":2}]})",
           R"({"outer":{"inner":{"k":true,"k":false}}})",
           R"({"a":1,"\u0061":2})",  // the same key once decoded
           R"({"":1,"":2})",
       }) {
    EXPECT_THROW(parseJson(text), DecodingError) << text;
  }
  // The same key in different objects is no duplicate.
  const Json value = parseJson(R"({"a":{"a":1},"b":[{"a":2},{"a":3}],"c":{"a":{"a":4}}})");
  // The innermost "a" under "c" must hold its own value, 4, untouched by the other objects' "a"
  // keys.
  EXPECT_EQ(value["c"]["a"]["a"], 4);
}

TEST(JsonTest, ManyKeysKeepTheirOrder) {
  constexpr int kKeys = 20000;
  std::string text = "{";
  // Keys are written in descending order, which any sorting container would reverse, so the check
  // below proves insertion order is kept.
  for (int key = kKeys; key > 0; --key) {
    text += '"' + std::to_string(key) + R"(":[)" + std::to_string(key) + "],";
  }
  // The loop leaves a trailing comma; overwriting it closes the object.
  text.back() = '}';
  const Json value = parseJson(text);
  ASSERT_EQ(value.size(), static_cast<std::size_t>(kKeys));
  int expected = kKeys;
  for (const auto& [key, member] : value.items()) {
    ASSERT_EQ(key, std::to_string(expected));
    ASSERT_EQ(member, Json::array({expected}));
    --expected;
  }
  // Re-encoding must reproduce the input byte for byte.
  EXPECT_EQ(encodeJson(value), text);
}

}  // namespace
}  // namespace lockcore
