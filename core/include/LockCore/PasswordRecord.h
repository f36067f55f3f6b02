#pragma once

#include "LockCore/Json.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/RandomSource.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lockcore {

// The stored verifier of the app password: a random salt and a PBKDF2-HMAC-SHA256 digest.
struct PasswordRecord {
  static constexpr std::int64_t kVersion = 1;
  static constexpr std::uint32_t kRounds = 600000;
  static constexpr std::size_t kSaltBytes = 32;
  static constexpr std::size_t kDigestBytes = 32;

  std::int64_t version = kVersion;
  PasswordKind kind = PasswordKind::alphanumeric;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> digest;
  std::uint32_t rounds = kRounds;

  // Throws PasswordError::invalidFormat before drawing any random byte when the kind refuses
  // the password, and PasswordError::unavailable when the random source or derivation fails.
  static PasswordRecord make(std::string_view password, PasswordKind kind,
                             RandomSource& random = RandomSource::system());

  // PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes; 32 bytes of output.
  static std::vector<std::uint8_t> derive(std::string_view password, const std::vector<std::uint8_t>& salt,
                                          std::uint32_t rounds);

  // Throws PasswordError::unavailable unless version 1, 32-byte salt and digest, 600000 rounds.
  void validate() const;

  // Validates, rejects a candidate its kind refuses without deriving, then compares in
  // constant time.
  bool matches(std::string_view candidate) const;

  friend bool operator==(const PasswordRecord&, const PasswordRecord&) = default;
};

Json toJson(const PasswordRecord& record);

// Throws DecodingError for a missing key, a wrong JSON type, an unknown kind or invalid Base64.
PasswordRecord passwordRecordFromJson(const Json& json);

}  // namespace lockcore
