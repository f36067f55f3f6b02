/*
 * Names the application a process belongs to from its cgroup file: fromCgroup picks the systemd
 * path, takes its last component as the unit, and hands that unit to two parsers for a desktop
 * file ID and a snap name. Either parser returns none for a unit it does not recognise.
 */
#include "platform/linux/AppScope.h"

#include <algorithm>
#include <string>
#include <vector>

namespace corvina {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// systemd writes a byte that may not stand in a unit name as \xNN.
std::string unescape(std::string_view name) {
  std::string text;
  text.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // All four characters must be present and both digits valid; otherwise the backslash, like any
    // other byte, is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0 &&
        hexValue(name[i + 3]) >= 0) {
      text.push_back(static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3])));
      i += 3;
    } else {
      text.push_back(name[i]);
    }
  }
  return text;
}

// Always returns at least one part: empty text gives one empty part, and a trailing separator
// gives an empty last one.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool removeSuffix(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

std::optional<QString> desktopId(std::string_view escaped) {
  std::string id = unescape(escaped);
  const bool printable =
      std::all_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
  // Empty IDs, control bytes and slashes are refused; bytes from 0x80 up pass because of the
  // unsigned cast.
  if (id.empty() || !printable || id.find('/') != std::string::npos) return std::nullopt;
  if (!id.ends_with(".desktop")) id += ".desktop";
  return QString::fromStdString(id);
}

std::optional<QString> desktopIdFromUnit(std::string_view unit) {
  // A D-Bus activated application runs in dbus-:BUS-ID@N.service.
  if (unit.starts_with("dbus-:") && removeSuffix(unit, ".service")) {
    unit.remove_prefix(6);
    const auto parts = split(unit.substr(0, unit.find('@')), '-');
    if (parts.size() != 2) return std::nullopt;
    return desktopId(parts.back());
  }
  if (!unit.starts_with("app-")) return std::nullopt;
  unit.remove_prefix(4);
  // After escaping, an ID holds no '-', so the dashes separate launcher, ID and suffix.
  if (removeSuffix(unit, ".scope")) {
    const auto parts = split(unit, '-');
    // app-launcher-org.example.App-1234.scope yields three parts, and the middle one is the ID;
    // with two parts, the first is the ID. A name ending in '-' is refused.
    if (parts.size() < 2 || parts.size() > 3 || parts.back().empty()) return std::nullopt;
    return desktopId(parts[parts.size() - 2]);
  }
  if (removeSuffix(unit, ".service")) {
    std::string_view head = unit.substr(0, unit.find('@'));
    removeSuffix(head, "-autostart");
    const auto parts = split(head, '-');
    if (parts.size() > 2) return std::nullopt;
    return desktopId(parts.back());
  }
  return std::nullopt;
}

// The unified hierarchy's line ("0::/path"), else the systemd one of a hybrid set-up.
std::optional<std::string_view> systemdPath(std::string_view file) {
  std::optional<std::string_view> named;
  for (const std::string_view line : split(file, '\n')) {
    // The unified line wins at once; otherwise the last systemd-named line is kept.
    if (line.starts_with("0::")) return line.substr(3);
    const auto tag = line.find(":name=systemd:");
    if (tag != std::string_view::npos) named = line.substr(tag + 14);
  }
  return named;
}

// snap.NAME.APP-UUID.scope, or snap.NAME.hook.HOOK-UUID.scope for a hook.
std::optional<std::string> snapNameFromUnit(std::string_view unit) {
  if (!unit.starts_with("snap.") || !unit.ends_with(".scope")) return std::nullopt;
  unit.remove_prefix(5);
  const auto dot = unit.find('.');
  if (dot == 0 || dot == std::string_view::npos) return std::nullopt;
  return std::string(unit.substr(0, dot));
}

}  // namespace

AppScope AppScope::fromCgroup(std::string_view cgroupFile) {
  AppScope scope;
  const auto path = systemdPath(cgroupFile);
  if (!path) return scope;
  scope.path = std::string(*path);
  // Without a '/', rfind's npos plus one wraps to 0, so the whole path is the unit.
  const std::string_view unit = path->substr(path->rfind('/') + 1);
  scope.desktopId = desktopIdFromUnit(unit);
  scope.snapName = snapNameFromUnit(unit);
  return scope;
}

}  // namespace corvina
