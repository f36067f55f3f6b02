/*
 * Creates, checks and stores password records: make draws a salt and derives a PBKDF2-HMAC-SHA256
 * digest, and matches derives again from a candidate and compares in constant time. The JSON pair
 * stores salt and digest as canonical Base64. Decoding from JSON only checks structure; validate,
 * which matches runs first, refuses any version, size or round count other than the current
 * constants.
 */
#include "LockCore/PasswordRecord.h"

#include "LockCore/PasswordError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace lockcore {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
  // EVP_EncodeBlock writes four characters per started group of three bytes, then a zero.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Standard Base64 with padding and nothing else: no line breaks, no spaces, no other alphabet.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  // Unpadded or line-wrapped text fails here by its length; the bound keeps the int cast below
  // exact.
  if (text.size() % 4 != 0 || text.size() > INT_MAX) return std::nullopt;
  // Padding counts only at the end; an '=' anywhere else lies outside the alphabet, so the check
  // on body refuses it.
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  const std::string_view body = text.substr(0, text.size() - padding);
  if (body.find_first_not_of(kBase64Alphabet) != std::string_view::npos) return std::nullopt;

  // Three bytes for every four characters, before the padding bytes are taken off.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  const int decoded =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (decoded < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  bytes.resize(static_cast<std::size_t>(decoded) - padding);
  // Only the one canonical spelling: unused bits before the padding must be zero.
  if (encodeBase64(bytes) != text) return std::nullopt;
  // For "QQ==" the decoder reports 3 bytes, the padding of 2 leaves one, and encoding it again
  // gives "QQ==", so it is returned; "QR==" decodes to that same byte but encodes differently and
  // is refused.
  return bytes;
}

// requireString throws for a missing or non-string member; this adds the Base64 failure under the
// same key.
std::vector<std::uint8_t> requireBase64(const Json& json, std::string_view key) {
  std::optional<std::vector<std::uint8_t>> bytes = decodeBase64(requireString(json, key));
  if (!bytes) throw DecodingError("\"" + std::string(key) + "\" is not valid Base64");
  return std::move(*bytes);
}

}  // namespace

PasswordRecord PasswordRecord::make(std::string_view password, PasswordKind kind, RandomSource& random) {
  // Checked before any random bytes are drawn or any rounds are spent.
  if (!accepts(kind, password)) throw PasswordError(PasswordError::invalidFormat);
  PasswordRecord record;
  record.kind = kind;
  record.salt.resize(kSaltBytes);
  random.fill(record.salt);
  // Derived with kRounds while matches derives with the record's rounds, so the two must agree,
  // which validate enforces.
  record.digest = derive(password, record.salt, kRounds);
  return record;
}

std::vector<std::uint8_t> PasswordRecord::derive(std::string_view password, const std::vector<std::uint8_t>& salt,
                                                 std::uint32_t rounds) {
  // PKCS5_PBKDF2_HMAC takes int lengths and an int round count; larger values are refused before
  // the casts rather than wrapped.
  if (password.size() > INT_MAX || salt.size() > INT_MAX || rounds > INT_MAX) {
    throw PasswordError::unavailableBecause("the key derivation cannot take these sizes");
  }
  std::vector<std::uint8_t> digest(kDigestBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        static_cast<int>(rounds), EVP_sha256(), static_cast<int>(digest.size()), digest.data()) != 1) {
    throw PasswordError::unavailableBecause("the key derivation failed");
  }
  return digest;
}

void PasswordRecord::validate() const {
  // A record that decoded but was written with other parameters is unusable rather than a wrong
  // password: it throws instead of returning false.
  if (version != kVersion || salt.size() != kSaltBytes || digest.size() != kDigestBytes || rounds != kRounds) {
    throw PasswordError::unavailableBecause("the record's version, salt, digest or rounds are not the ones in use");
  }
}

bool PasswordRecord::matches(std::string_view candidate) const {
  validate();
  // A candidate the kind could never allow is false without spending the rounds of a derivation.
  if (!accepts(kind, candidate)) return false;
  std::vector<std::uint8_t> derived = derive(candidate, salt, rounds);
  // Walks all bytes and ORs their differences: the time does not depend on where they differ.
  const bool same = CRYPTO_memcmp(derived.data(), digest.data(), kDigestBytes) == 0;
  // The derived digest is wiped before the vector releases its memory.
  OPENSSL_cleanse(derived.data(), derived.size());
  return same;
}

Json toJson(const PasswordRecord& record) {
  // Each key written here is one that passwordRecordFromJson requires, with the kind as its raw
  // value and the bytes as canonical Base64.
  return Json{{"version", record.version},
              {"kind", rawValue(record.kind)},
              {"salt", encodeBase64(record.salt)},
              {"digest", encodeBase64(record.digest)},
              {"rounds", record.rounds}};
}

PasswordRecord passwordRecordFromJson(const Json& json) {
  PasswordRecord record;
  // The version is not compared here; a version other than kVersion is refused by validate when
  // the record is used.
  record.version = requireInteger(json, "version");

  const std::optional<PasswordKind> kind = passwordKindFromRawValue(requireString(json, "kind"));
  if (!kind) throw DecodingError("\"kind\" is not a password kind");
  record.kind = *kind;

  record.salt = requireBase64(json, "salt");
  record.digest = requireBase64(json, "digest");

  const std::int64_t rounds = requireInteger(json, "rounds");
  // Range-checked before narrowing: -1 or 4294967296 would otherwise wrap into a uint32 that looks
  // valid.
  if (rounds < 0 || rounds > static_cast<std::int64_t>(UINT32_MAX)) {
    throw DecodingError("\"rounds\" is out of range");
  }
  record.rounds = static_cast<std::uint32_t>(rounds);
  return record;
}

}  // namespace lockcore
