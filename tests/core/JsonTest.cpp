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
  EXPECT_EQ(encodeJson(value),
            R"({"path":"\/home\/a\/b","name":"金庫 \"x\"","list":["a\/b",1,true,null]})");
  EXPECT_EQ(parseJson(encodeJson(value)), value);
}

TEST(JsonTest, MalformedTextIsADecodingError) {
  for (const std::string_view text : {"", "{", "{\"a\":}", "[1,]", "nul", "{} x", "1e400", "{\"a\":-1e999}"}) {
    EXPECT_THROW(parseJson(text), DecodingError) << text;
  }
}

TEST(JsonTest, TypedMembersRejectMissingKeysAndOtherTypes) {
  const Json object = parseJson(
      R"({"text":"t","count":-3,"flag":false,"real":1.5,"huge":18446744073709551615,"none":null})");
  EXPECT_EQ(requireString(object, "text"), "t");
  EXPECT_EQ(requireInteger(object, "count"), -3);
  EXPECT_FALSE(requireBoolean(object, "flag"));

  EXPECT_THROW(requireMember(object, "absent"), DecodingError);
  EXPECT_THROW(requireString(object, "count"), DecodingError);
  EXPECT_THROW(requireString(object, "none"), DecodingError);
  EXPECT_THROW(requireInteger(object, "real"), DecodingError);
  EXPECT_THROW(requireInteger(object, "huge"), DecodingError);
  EXPECT_THROW(requireInteger(object, "flag"), DecodingError);
  EXPECT_THROW(requireBoolean(object, "text"), DecodingError);
  EXPECT_THROW(requireMember(parseJson("[1]"), "text"), DecodingError);
}

}  // namespace
}  // namespace lockcore
