#pragma once

#include "LockCore/TextKey.h"

#include <optional>
#include <string>

namespace corvina {

// The kernel files that tell whether a mandatory access control system is enforcing. Each is
// absent when it cannot be read.
struct MandatoryAccessControlFacts {
  std::optional<std::string> selinuxEnforce;    // sys/fs/selinux/enforce: "1" or "0"
  std::optional<std::string> apparmorEnabled;   // sys/module/apparmor/parameters/enabled: "Y" or "N"
  std::optional<std::string> apparmorProfiles;  // sys/kernel/security/apparmor/profiles: "NAME (MODE)" lines
  std::optional<std::string> securityModules;   // sys/kernel/security/lsm: "lockdown,capability,...,apparmor"
};

// Enabled when SELinux enforces or AppArmor is on with a profile in enforce (or kill) mode;
// disabled when SELinux is permissive, AppArmor is off or confines nothing, or the kernel runs
// no mandatory access control module at all; unavailable when the files do not tell.
lockcore::TextKey classifyMandatoryAccessControl(const MandatoryAccessControlFacts& facts);

}  // namespace corvina
