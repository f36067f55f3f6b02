/*
 * Checks the JSON form of Preferences. Encoding the sample must give one fixed compact text, and
 * decoding must read it back. Decoding must also accept any key order, plain or escaped slashes
 * and extra keys. The two desktop toggles take their defaults when absent, idleMinutes is clamped
 * to the int range, and a missing or mistyped field raises DecodingError. One sample record and
 * its expected text, kSampleJson, anchor most of these checks.
 */
#include "model/Preferences.h"
#include "model/RestrictedApp.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace corvina {
namespace {

using lockcore::encodeJson;
using lockcore::parseJson;

// Each field here differs from its default (compare the default encoding below), so an encoder or
// decoder that drops or mixes up a field shows up as a mismatch.
Preferences sample() {
  Preferences preferences;
  preferences.vaults.push_back(lockcore::Vault{*lockcore::Uuid::fromString("0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4"),
                                               "Docs", "/home/a/.Tessary-Docs.sparsebundle",
                                               lockcore::PasswordKind::digits});
  preferences.apps.append(RestrictedApp{.id = QStringLiteral("org.example.Editor.desktop"),
                                        .name = QStringLiteral("Editor"),
                                        .path = QStringLiteral("/usr/share/applications/org.example.Editor.desktop")});
  preferences.language = QStringLiteral("zh-Hant");
  preferences.idleMinutes = 15;
  preferences.lockOnSleep = false;
  preferences.lockOnScreenLock = false;
  preferences.startAtLogin = true;
  return preferences;
}

// The exact text expected for sample(): no whitespace, keys in the order the Preferences fields
// are declared, and each slash written as \/.
constexpr const char* kSampleJson = R"({"vaults":[{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4","name":"Docs",)"
                                    R"("path":"\/home\/a\/.Tessary-Docs.sparsebundle","passwordKind":"digits"}],)"
                                    R"("apps":[{"id":"org.example.Editor.desktop","name":"Editor",)"
                                    R"("path":"\/usr\/share\/applications\/org.example.Editor.desktop"}],)"
                                    R"("language":"zh-Hant","idleMinutes":15,"lockOnSleep":false,)"
                                    R"("lockOnScreenLock":false,"startAtLogin":true})";

TEST(PreferencesTest, EncodesCompactlyInDeclarationOrderWithEscapedSlashes) {
  EXPECT_EQ(encodeJson(toJson(sample())), kSampleJson);
  // Also fixes the defaults of a plain Preferences: language "system", idleMinutes 5, both lock
  // toggles on and startAtLogin off.
  EXPECT_EQ(encodeJson(toJson(Preferences{})),
            R"({"vaults":[],"apps":[],"language":"system","idleMinutes":5,"lockOnSleep":true,)"
            R"("lockOnScreenLock":true,"startAtLogin":false})");
}

TEST(PreferencesTest, ReadsBackWhatItWrites) {
  EXPECT_EQ(preferencesFromJson(parseJson(kSampleJson)), sample());
  Preferences unusual = sample();
  // Non-ASCII text, a quote, a slash and a backslash must survive encoding and decoding unchanged.
  unusual.apps.front().name = QStringLiteral("編集 \"/\\ é");
  // A negative value round-trips as is, so decoding only clamps to the int range and does not
  // clamp at zero.
  unusual.idleMinutes = -3;
  EXPECT_EQ(preferencesFromJson(parseJson(encodeJson(toJson(unusual)))), unusual);
}

TEST(PreferencesTest, AcceptsPlainSlashesAnyKeyOrderAndIgnoresUnknownKeys) {
  // Keys come in a new order, slashes are unescaped, and an unknown "extra" object and an app
  // "icon" key are added. The vault id is also written in lower case.
  const Preferences decoded = preferencesFromJson(parseJson(
      R"({"lockOnSleep":false,"startAtLogin":true,"lockOnScreenLock":false,"extra":{"a":[1,2]},"idleMinutes":15,"language":"zh-Hant",)"
      R"("apps":[{"path":"/usr/share/applications/org.example.Editor.desktop","name":"Editor",)"
      R"("id":"org.example.Editor.desktop","icon":"x"}],)"
      R"("vaults":[{"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0fa1b2c3d4","name":"Docs",)"
      R"("path":"/home/a/.Tessary-Docs.sparsebundle","passwordKind":"digits"}]})"));
  // Decoding must still equal sample(), so the lower-case id yields the same Uuid value as the
  // upper-case one.
  EXPECT_EQ(decoded, sample());
}

TEST(PreferencesTest, AFileFromBeforeTheDesktopTogglesLoadsWithTheirDefaults) {
  const Preferences decoded =
      preferencesFromJson(parseJson(R"({"vaults":[],"apps":[],"language":"ko","idleMinutes":1,"lockOnSleep":false})"));
  EXPECT_TRUE(decoded.lockOnScreenLock);
  EXPECT_FALSE(decoded.startAtLogin);
  EXPECT_EQ(decoded.language, QStringLiteral("ko"));
  EXPECT_FALSE(decoded.lockOnSleep);
}

TEST(PreferencesTest, ClampsIdleMinutesBeyondTheIntegerRange) {
  // Builds a record that is valid apart from the idleMinutes value spliced in as raw text, and
  // returns the decoded minutes.
  const auto minutes = [](const std::string& value) {
    return preferencesFromJson(parseJson(R"({"vaults":[],"apps":[],"language":"system","idleMinutes":)" + value +
                                         R"(,"lockOnSleep":true})"))
        .idleMinutes;
  };
  // The 64-bit extremes land on the int limits: the maximum becomes INT_MAX and the minimum
  // becomes INT_MIN, instead of failing or wrapping.
  EXPECT_EQ(minutes("9223372036854775807"), std::numeric_limits<int>::max());
  EXPECT_EQ(minutes("-9223372036854775808"), std::numeric_limits<int>::min());
  EXPECT_EQ(minutes("0"), 0);
}

TEST(PreferencesTest, RefusesIncompleteOrMistypedRecords) {
  // A vault with no passwordKind. The accepted record at the end shows this field may be left out,
  // while the "pin" case shows an unknown value is refused.
  const std::string vault = R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4","name":"D","path":"/p"})";
  const std::string app = R"({"id":"a.desktop","name":"A","path":"/a.desktop"})";
  // Joins the vaults text, apps text and remaining fields into one object. The rest argument must
  // start with its own comma.
  const auto record = [&](const std::string& vaults, const std::string& apps, const std::string& rest) {
    return R"({"vaults":)" + vaults + R"(,"apps":)" + apps + rest + "}";
  };
  const std::string rest = R"(,"language":"ja","idleMinutes":5,"lockOnSleep":true)";
  // Rules checked here: the root must be an object, and vaults and apps must be arrays. language
  // must be a string and idleMinutes an integer, so a string or 5.5 is refused. The optional
  // toggles must be booleans when present, and null counts as mistyped. Each app needs string id,
  // name and path. Each vault needs an id that parses as a Uuid.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"root is an array", "[]"},
      {"root is null", "null"},
      {"no vaults", R"({"apps":[],"language":"ja","idleMinutes":5,"lockOnSleep":true})"},
      {"no apps", R"({"vaults":[],"language":"ja","idleMinutes":5,"lockOnSleep":true})"},
      {"no language", record("[]", "[]", R"(,"idleMinutes":5,"lockOnSleep":true)")},
      {"no idleMinutes", record("[]", "[]", R"(,"language":"ja","lockOnSleep":true)")},
      {"no lockOnSleep", record("[]", "[]", R"(,"language":"ja","idleMinutes":5)")},
      {"vaults is an object", record("{}", "[]", rest)},
      {"apps is null", record("[]", "null", rest)},
      {"language is a number", record("[]", "[]", R"(,"language":1,"idleMinutes":5,"lockOnSleep":true)")},
      {"idleMinutes is a string", record("[]", "[]", R"(,"language":"ja","idleMinutes":"5","lockOnSleep":true)")},
      {"idleMinutes is a fraction", record("[]", "[]", R"(,"language":"ja","idleMinutes":5.5,"lockOnSleep":true)")},
      {"lockOnSleep is a number", record("[]", "[]", R"(,"language":"ja","idleMinutes":5,"lockOnSleep":1)")},
      {"lockOnScreenLock is a string", record("[]", "[]", rest + R"(,"lockOnScreenLock":"true")")},
      {"lockOnScreenLock is null", record("[]", "[]", rest + R"(,"lockOnScreenLock":null)")},
      {"startAtLogin is a number", record("[]", "[]", rest + R"(,"startAtLogin":0)")},
      {"an app without a path", record("[]", R"([{"id":"a.desktop","name":"A"}])", rest)},
      {"an app id that is a number", record("[]", R"([{"id":7,"name":"A","path":"/a"}])", rest)},
      {"an app that is a string", record("[]", R"(["a.desktop"])", rest)},
      {"a vault without an id", record(R"([{"name":"D","path":"/p"}])", "[" + app + "]", rest)},
      {"a vault with a bad kind", record(R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0FA1B2C3D4","name":"D","path":"/p",)"
                                         R"("passwordKind":"pin"}])",
                                         "[]", rest)},
      {"a vault with a bad id", record(R"([{"id":"nope","name":"D","path":"/p"}])", "[]", rest)},
  };
  for (const auto& [description, text] : cases) {
    // Streaming the description into the assertion names the failing case in the test output.
    EXPECT_THROW(preferencesFromJson(parseJson(text)), lockcore::DecodingError) << description;
  }
  // The same record with its parts in place is fine.
  EXPECT_NO_THROW(preferencesFromJson(parseJson(record("[" + vault + "]", "[" + app + "]", rest))));
}

}  // namespace
}  // namespace corvina
