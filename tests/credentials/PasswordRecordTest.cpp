/*
 * Tests PasswordRecord. derive is checked against the openssl command and known vectors. make is
 * checked on its stored fields and on its use of the random source. matches and validate are
 * checked against records with one field damaged, and the JSON form against a round trip and a
 * list of malformed inputs. Failures from lockcore are read as PasswordError codes through
 * outcomeOf, except JSON decoding, which must throw DecodingError. plainRecord gives a record that
 * is valid in shape, with a made-up digest.
 */
#include "LockCore/PasswordError.h"
#include "LockCore/PasswordRecord.h"

#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>

namespace {

using lockcore::DecodingError;
using lockcore::Json;
using lockcore::PasswordError;
using lockcore::PasswordKind;
using lockcore::PasswordRecord;
using tessary::test::CountingRandomSource;
using tessary::test::outcomeOf;
using Bytes = std::vector<std::uint8_t>;

// Two lower-case digits per byte, high half first: the byte 0xe0 becomes "e0".
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char byte : bytes) {
    // The cast to unsigned char keeps a byte above 0x7f from shifting in as a negative value.
    text += kDigits[static_cast<unsigned char>(byte) >> 4];
    text += kDigits[static_cast<unsigned char>(byte) & 0xf];
  }
  return text;
}

std::string hex(const Bytes& bytes) {
  return hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// PBKDF2-HMAC-SHA256 computed by the openssl command, as lower-case hex.
std::string opensslPbkdf2(std::string_view password, const Bytes& salt, std::uint32_t rounds) {
  // Password and salt are passed as hex, so quotes, spaces or non-ASCII bytes in them need no
  // shell quoting. Errors are discarded, so a failing command just prints no digest.
  const std::string command = "openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt hexpass:" + hex(password) +
                              " -kdfopt hexsalt:" + hex(salt) + " -kdfopt iter:" + std::to_string(rounds) +
                              " PBKDF2 2>/dev/null";
  // The pclose deleter closes the pipe and waits for the command on every return path.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  // When popen fails, an empty string comes back, and the caller's check for 64 characters reports
  // it.
  if (!pipe) return {};
  std::string output;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, pipe.get()) != nullptr) output += chunk;
  std::string digits;
  // Keeps only the hex digits, lower-cased, so the case and separators of the command's output do
  // not matter.
  for (const char character : output) {
    if (std::isxdigit(static_cast<unsigned char>(character))) {
      digits += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
  }
  return digits;
}

// Consecutive bytes starting at first: countingBytes(32, 100) is 100 to 131, and countingBytes(32,
// 0xe0) is 0xe0 to 0xff.
Bytes countingBytes(std::size_t size, std::uint8_t first = 0) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// A well-formed record with made-up bytes; no derivation needed to build it.
PasswordRecord plainRecord() {
  PasswordRecord record;
  record.kind = PasswordKind::digits;
  record.salt = countingBytes(32);
  record.digest = countingBytes(32, 100);
  return record;
}

TEST(PasswordRecordDerive, EqualsAnIndependentPbkdf2) {
  struct Case {
    std::string password;
    std::uint32_t rounds;
  };
  // The second password is "e" followed by a combining accent: its bytes go in as they are.
  for (const auto& [password, rounds] :
       {Case{"Tessary-9~\"q", PasswordRecord::kRounds}, Case{"pa\x73se\xcc\x81", 1000}}) {
    const Bytes salt = countingBytes(32, 7);
    const std::string expected = opensslPbkdf2(password, salt, rounds);
    // 64 hex characters are 32 bytes. Anything else means the command failed, and the assertion
    // stops the test instead of comparing against nothing.
    ASSERT_EQ(expected.size(), 64u) << "the openssl command gave no digest";
    // derive yields raw bytes, which are hexed here to compare with the command's digits.
    EXPECT_EQ(hex(PasswordRecord::derive(password, salt, rounds)), expected) << password;
  }
}

// The published PBKDF2-HMAC-SHA256 vectors (RFC 7914, section 11). They give 64 bytes; the
// first 32 are what a 32-byte derivation yields.
TEST(PasswordRecordDerive, MatchesThePublishedVectors) {
  struct Vector {
    std::string password;
    std::string salt;
    std::uint32_t rounds;
    std::string firstBytes;
  };
  for (const auto& [password, salt, rounds, firstBytes] :
       {Vector{"passwd", "salt", 1, "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5"},
        Vector{"Password", "NaCl", 80000, "4ddc1f9a8753e5b38e315758593ec76038f07aaabca1c6f932638d0b67bc52f2"}}) {
    // Each salt string becomes bytes as it is, with no terminator.
    EXPECT_EQ(hex(PasswordRecord::derive(password, Bytes(salt.begin(), salt.end()), rounds)), firstBytes) << password;
  }
}

TEST(PasswordRecordMake, GivesAValidRecordThatMatchesOnlyItsPassword) {
  const PasswordRecord record = PasswordRecord::make("Secret42", PasswordKind::alphanumeric);
  EXPECT_NO_THROW(record.validate());
  EXPECT_EQ(record.version, 1);
  EXPECT_EQ(record.kind, PasswordKind::alphanumeric);
  EXPECT_EQ(record.salt.size(), 32u);
  EXPECT_EQ(record.digest.size(), 32u);
  // 600000 is the round count validation requires: records with 100000 or 600001 are refused
  // below.
  EXPECT_EQ(record.rounds, 600000u);
  // Recomputing with the stored salt and rounds gives the stored digest, so the record holds
  // everything needed to check a password.
  EXPECT_EQ(record.digest, PasswordRecord::derive("Secret42", record.salt, 600000));
  EXPECT_TRUE(record.matches("Secret42"));
  // Case matters: "secret42" differs only in its first letter and is refused.
  EXPECT_FALSE(record.matches("secret42"));

  const PasswordRecord again = PasswordRecord::make("Secret42", PasswordKind::alphanumeric);
  // A second make of the same password draws a new salt, so its digest differs too.
  EXPECT_NE(again.salt, record.salt);
  EXPECT_NE(again.digest, record.digest);
}

TEST(PasswordRecordMake, RefusedPasswordDrawsNoRandomBytes) {
  CountingRandomSource random;
  // "12a" contains a letter, which the digits kind refuses, and the empty password is refused even
  // by the widest kind. Both must fail before any salt is drawn, so bytesDrawn stays 0.
  EXPECT_EQ(outcomeOf([&] { PasswordRecord::make("12a", PasswordKind::digits, random); }),
            PasswordError::invalidFormat);
  EXPECT_EQ(outcomeOf([&] { PasswordRecord::make("", PasswordKind::alphanumericSymbols, random); }),
            PasswordError::invalidFormat);
  EXPECT_EQ(random.bytesDrawn(), 0u);
}

TEST(PasswordRecordMake, FailingRandomSourceIsUnavailable) {
  // The failing source counts the request and then throws unavailable; make must pass that code on
  // unchanged.
  CountingRandomSource failing(true);
  EXPECT_EQ(outcomeOf([&] { PasswordRecord::make("1234", PasswordKind::digits, failing); }),
            PasswordError::unavailable);
}

TEST(PasswordRecordMatches, CandidateItsKindRefusesIsFalse) {
  const PasswordRecord record = plainRecord();
  // Letters, the empty string and a 31-digit string are all refused by the digits kind. On a valid
  // record they give false, not an error.
  EXPECT_FALSE(record.matches("abcd"));
  EXPECT_FALSE(record.matches(""));
  EXPECT_FALSE(record.matches("0123456789012345678901234567890"));
}

TEST(PasswordRecordMatches, InvalidRecordRefusesEveryCandidateEvenTheRightOne) {
  const PasswordRecord valid = plainRecord();
  // Where a parameter changes, the digest is remade for it, so only validation can refuse.
  const auto remade = [](PasswordRecord& r) { r.digest = PasswordRecord::derive("1234", r.salt, r.rounds); };
  const std::vector<std::pair<const char*, std::function<void(PasswordRecord&)>>> damages{
      {"version 2", [](PasswordRecord& r) { r.version = 2; }},
      {"version 0", [](PasswordRecord& r) { r.version = 0; }},
      {"rounds 100000",
       [&](PasswordRecord& r) {
         // 100000 rounds is below what validation requires. The digest is remade, so "1234" would
         // match if validation let this record through.
         r.rounds = 100000;
         remade(r);
       }},
      {"rounds 600001", [](PasswordRecord& r) { r.rounds = 600001; }},
      {"16-byte salt",
       [&](PasswordRecord& r) {
         // Half the required salt length, with the digest remade for the shorter salt.
         r.salt.resize(16);
         remade(r);
       }},
      {"33-byte salt", [](PasswordRecord& r) { r.salt.push_back(0); }},
      {"31-byte digest", [](PasswordRecord& r) { r.digest.pop_back(); }},
      {"empty digest", [](PasswordRecord& r) { r.digest.clear(); }},
  };
  for (const auto& [name, damage] : damages) {
    // Each damage works on a fresh copy of the valid record.
    PasswordRecord record = valid;
    damage(record);
    // validate and matches must both throw unavailable, for the right password "1234" and for a
    // refused "abc" alike, so a damaged record never answers true or false.
    EXPECT_EQ(outcomeOf([&] { record.validate(); }), PasswordError::unavailable) << name;
    EXPECT_EQ(outcomeOf([&] { record.matches("1234"); }), PasswordError::unavailable) << name;
    EXPECT_EQ(outcomeOf([&] { record.matches("abc"); }), PasswordError::unavailable) << name;
  }
}

TEST(PasswordRecordJson, RoundTripsWithStandardBase64) {
  PasswordRecord record = plainRecord();
  record.salt = countingBytes(32, 0xe0);  // bytes that need '+' and '/' in Base64
  // toJson is found through the record's namespace.
  const std::string text = lockcore::encodeJson(toJson(record));
  const Json json = lockcore::parseJson(text);
  // Exactly five keys: version, kind, rounds, salt and digest.
  EXPECT_EQ(json.size(), 5u);
  EXPECT_EQ(json.at("version"), 1);
  EXPECT_EQ(json.at("kind"), "digits");
  EXPECT_EQ(json.at("rounds"), 600000);
  // Standard alphabet with padding: 32 bytes take 44 characters, ending in one '=' because 32
  // leaves 2 bytes over a multiple of 3.
  EXPECT_EQ(json.at("salt"), "4OHi4+Tl5ufo6err7O3u7/Dx8vP09fb3+Pn6+/z9/v8=");
  // The digest is also 32 bytes, so it also takes 44 characters.
  EXPECT_EQ(json.at("digest").get<std::string>().size(), 44u);
  // Decoding gives back a record equal to the one encoded.
  EXPECT_EQ(lockcore::passwordRecordFromJson(json), record);
}

TEST(PasswordRecordJson, IgnoresUnknownKeys) {
  Json json = toJson(plainRecord());
  // An extra key must not cause the record to be refused.
  json["comment"] = "kept by a later version";
  EXPECT_EQ(lockcore::passwordRecordFromJson(json), plainRecord());
}

TEST(PasswordRecordJson, RefusesWhatIsNotARecord) {
  const Json valid = toJson(plainRecord());
  // The valid salt text. Its 44 characters are cut and altered below; substr(0, 43) drops only the
  // final '='.
  const std::string salt = valid.at("salt");
  using Damage = std::function<void(Json&)>;
  // without and setTo capture their arguments and return damages, so the table holds one row per
  // fault.
  const auto without = [](const char* key) -> Damage { return [=](Json& j) { j.erase(key); }; };
  const auto setTo = [](const char* key, const Json& value) -> Damage { return [=](Json& j) { j[key] = value; }; };
  // The row "rounds above 32 bits" uses 4295567296, which is 2^32 + 600000: cut down to 32 bits,
  // it would read as a valid count.
  const std::vector<std::pair<const char*, Damage>> damages{
      {"no version", without("version")},
      {"no kind", without("kind")},
      {"no salt", without("salt")},
      {"no digest", without("digest")},
      {"no rounds", without("rounds")},
      {"version as string", setTo("version", "1")},
      {"version fractional", setTo("version", 1.5)},
      {"version as float", setTo("version", 1.0)},
      {"version true", setTo("version", true)},
      {"rounds as string", setTo("rounds", "600000")},
      {"rounds as float", setTo("rounds", 600000.0)},
      {"rounds negative", setTo("rounds", -600000)},
      {"rounds above 32 bits", setTo("rounds", 4295567296)},
      {"rounds null", setTo("rounds", nullptr)},
      {"kind unknown", setTo("kind", "Digits")},
      {"kind as number", setTo("kind", 0)},
      {"salt as array", setTo("salt", Json::array({1, 2, 3}))},
      {"salt without padding", setTo("salt", salt.substr(0, 43))},
      {"salt with a line break", setTo("salt", salt.substr(0, 20) + "\n" + salt.substr(20))},
      {"salt with spaces", setTo("salt", " " + salt + " ")},
      {"salt URL-safe", setTo("salt", "4OHi4-Tl5ufo6err7O3u7_Dx8vP09fb3-Pn6-_z9_v8=")},
      {"salt padding inside", setTo("salt", "AAA=AAAA")},
      {"salt too much padding", setTo("salt", "A===")},
      {"salt only padding", setTo("salt", "====")},
      {"salt unused bits set", setTo("salt", "AAB=")},
      {"salt with a zero byte", setTo("salt", salt.substr(0, 40) + std::string(1, '\0') + "AA=")},
      {"digest not Base64", setTo("digest", "not base64 at all!")},
      {"not an object",
       [](Json& j) {
         // A JSON array in place of the object.
         j = Json::array({1, 5});
       }},
      {"null", [](Json& j) { j = nullptr; }},
  };
  // Each row starts from the valid JSON, and every one must throw DecodingError: no type coercion,
  // no lenient Base64, no missing field.
  for (const auto& [name, damage] : damages) {
    Json json = valid;
    damage(json);
    EXPECT_THROW(lockcore::passwordRecordFromJson(json), DecodingError) << name;
  }
}

}  // namespace
