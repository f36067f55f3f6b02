#pragma once

#include "LockCore/Json.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/Uuid.h"

#include <optional>
#include <string>

namespace lockcore {

// One registered vault: identity, display name, image path and, when known, its password kind.
struct Vault {
  Uuid id;
  std::string name;
  std::string path;
  std::optional<PasswordKind> passwordKind;

  // A new record with a fresh random id.
  static Vault make(std::string name, std::string path, std::optional<PasswordKind> passwordKind);

  friend bool operator==(const Vault&, const Vault&) = default;
};

Json toJson(const Vault& vault);

// Throws DecodingError for a missing or malformed id, name or path, or an unknown kind.
Vault vaultFromJson(const Json& json);

}  // namespace lockcore
