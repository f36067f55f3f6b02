/*
 * Judges whether mandatory access control confines anything, from the SELinux enforce flag,
 * AppArmor's enabled flag and profile list, and the kernel's list of security modules. Values are
 * trimmed before comparison. A definite answer from SELinux or AppArmor comes first, and the
 * module list is consulted only when neither gave one.
 */
#include "platform/linux/MandatoryAccessControl.h"

#include <array>
#include <string_view>

namespace corvina {

using lockcore::TextKey;

namespace {

std::string_view trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\n");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\n");
  return text.substr(begin, end - begin + 1);
}

// Whether some profile confines for real; complain and unconfined profiles only log.
bool enforcesProfile(std::string_view profiles) {
  while (!profiles.empty()) {
    const auto end = profiles.find('\n');
    const std::string_view line = trimmed(profiles.substr(0, end));
    // Example: the line "firefox (enforce)" counts; "firefox (complain)" does not.
    if (line.ends_with("(enforce)") || line.ends_with("(kill)")) return true;
    if (end == std::string_view::npos) break;
    profiles.remove_prefix(end + 1);
  }
  return false;
}

// Example: "lockdown,capability,yama,apparmor" lists "apparmor"; spaces around each item are
// trimmed.
bool listsModule(std::string_view modules, std::string_view name) {
  while (!modules.empty()) {
    const auto end = modules.find(',');
    if (trimmed(modules.substr(0, end)) == name) return true;
    if (end == std::string_view::npos) break;
    modules.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

TextKey classifyMandatoryAccessControl(const MandatoryAccessControlFacts& facts) {
  const auto selinux = facts.selinuxEnforce ? std::optional(trimmed(*facts.selinuxEnforce)) : std::nullopt;
  const auto apparmor = facts.apparmorEnabled ? std::optional(trimmed(*facts.apparmorEnabled)) : std::nullopt;
  const bool apparmorConfines = apparmor == "Y" && facts.apparmorProfiles && enforcesProfile(*facts.apparmorProfiles);

  if (selinux == "1" || apparmorConfines) return TextKey::enabled;
  // SELinux at "0" is permissive. AppArmor that is on with readable profiles, none of them
  // enforcing, also counts as disabled.
  if (selinux == "0" || apparmor == "N" || (apparmor == "Y" && facts.apparmorProfiles)) return TextKey::disabled;
  if (apparmor == "Y") return TextKey::unavailable;  // on, but its profiles are not readable here
  // A mandatory module that is listed but whose own files were not read gives unavailable; a list
  // with none of these modules gives disabled.
  if (facts.securityModules) {
    constexpr std::array kMandatory{std::string_view("selinux"), std::string_view("apparmor"),
                                    std::string_view("smack"), std::string_view("tomoyo")};
    for (const auto module : kMandatory) {
      if (listsModule(*facts.securityModules, module)) return TextKey::unavailable;
    }
    return TextKey::disabled;
  }
  return TextKey::unavailable;
}

}  // namespace corvina
