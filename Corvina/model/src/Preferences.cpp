/*
 * Converts Preferences to a JSON object and back. Reading requires vaults, apps, language,
 * idleMinutes and lockOnSleep. lockOnScreenLock and startAtLogin may be missing, in which case
 * they keep the defaults of a fresh Preferences. A single malformed vault or app entry makes the
 * whole record fail.
 */
#include "model/Preferences.h"

#include <algorithm>
#include <limits>
#include <string>

namespace corvina {
namespace {

const lockcore::Json& requireArray(const lockcore::Json& object, std::string_view key) {
  const lockcore::Json& value = lockcore::requireMember(object, key);
  // For example, a member holding "x" fails with the message: "apps" is not an array.
  if (!value.is_array()) throw lockcore::DecodingError("\"" + std::string(key) + "\" is not an array");
  return value;
}

// Minutes beyond int only come from a hand-edited file; clamping keeps their meaning
// (a very long time, or never) without refusing the whole file.
int clampedMinutes(std::int64_t minutes) noexcept {
  // For example, 5000000000 becomes 2147483647 on a 32-bit int, and very negative values become
  // the int minimum.
  return static_cast<int>(
      std::clamp<std::int64_t>(minutes, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A key newer files have: absent, it keeps its default; present, it must be a boolean.
bool optionalBoolean(const lockcore::Json& object, std::string_view key, bool fallback) {
  // Only presence is tested here; a member that is present but holds another type still throws in
  // requireBoolean.
  if (!object.contains(std::string(key))) return fallback;
  return lockcore::requireBoolean(object, key);
}

}  // namespace

lockcore::Json toJson(const Preferences& preferences) {
  lockcore::Json vaults = lockcore::Json::array();
  for (const lockcore::Vault& vault : preferences.vaults) vaults.push_back(lockcore::toJson(vault));
  lockcore::Json apps = lockcore::Json::array();
  for (const RestrictedApp& app : preferences.apps) apps.push_back(toJson(app));

  lockcore::Json json = lockcore::Json::object();
  json["vaults"] = std::move(vaults);
  json["apps"] = std::move(apps);
  json["language"] = preferences.language.toStdString();
  json["idleMinutes"] = preferences.idleMinutes;
  json["lockOnSleep"] = preferences.lockOnSleep;
  json["lockOnScreenLock"] = preferences.lockOnScreenLock;
  json["startAtLogin"] = preferences.startAtLogin;
  return json;
}

Preferences preferencesFromJson(const lockcore::Json& json) {
  Preferences preferences;
  for (const lockcore::Json& vault : requireArray(json, "vaults")) {
    preferences.vaults.push_back(lockcore::vaultFromJson(vault));
  }
  for (const lockcore::Json& app : requireArray(json, "apps")) {
    preferences.apps.push_back(restrictedAppFromJson(app));
  }
  preferences.language = QString::fromStdString(lockcore::requireString(json, "language"));
  preferences.idleMinutes = clampedMinutes(lockcore::requireInteger(json, "idleMinutes"));
  preferences.lockOnSleep = lockcore::requireBoolean(json, "lockOnSleep");
  // The fallback is the value a default-constructed Preferences already holds.
  preferences.lockOnScreenLock = optionalBoolean(json, "lockOnScreenLock", preferences.lockOnScreenLock);
  preferences.startAtLogin = optionalBoolean(json, "startAtLogin", preferences.startAtLogin);
  return preferences;
}

}  // namespace corvina
