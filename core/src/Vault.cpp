/*
 * Creates vault records with a fresh random id, and turns them into JSON objects and back, using
 * the keys id, name, path and an optional passwordKind. Every malformed value throws
 * DecodingError, with a message that names the key.
 */
#include "LockCore/Vault.h"

#include <utility>

namespace lockcore {
namespace {

Uuid requireUuid(const Json& object, std::string_view key) {
  // Text that is not a UUID throws, so a decoded vault always carries a real id.
  const std::optional<Uuid> id = Uuid::fromString(requireString(object, key));
  if (!id) throw DecodingError("\"" + std::string(key) + "\" is not a UUID");
  return *id;
}

// A missing key and null both mean that the kind was never recorded.
std::optional<PasswordKind> optionalPasswordKind(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  // A value that is present but is not a string, or is not a known kind, is an error rather than
  // an absent kind.
  if (!found->is_string()) throw DecodingError("\"" + std::string(key) + "\" is not a string");
  const std::optional<PasswordKind> kind = passwordKindFromRawValue(found->get_ref<const std::string&>());
  if (!kind) throw DecodingError("\"" + std::string(key) + "\" is not a password kind");
  return kind;
}

}  // namespace

Vault Vault::make(std::string name, std::string path, std::optional<PasswordKind> passwordKind) {
  return Vault{Uuid::random(), std::move(name), std::move(path), passwordKind};
}

Json toJson(const Vault& vault) {
  Json json = Json::object();
  json["id"] = vault.id.toString();
  json["name"] = vault.name;
  json["path"] = vault.path;
  // With no kind, no key is written, and vaultFromJson reads that back as nullopt.
  if (vault.passwordKind) json["passwordKind"] = std::string(rawValue(*vault.passwordKind));
  return json;
}

Vault vaultFromJson(const Json& json) {
  Vault vault;
  vault.id = requireUuid(json, "id");
  vault.name = requireString(json, "name");
  vault.path = requireString(json, "path");
  vault.passwordKind = optionalPasswordKind(json, "passwordKind");
  return vault;
}

}  // namespace lockcore
