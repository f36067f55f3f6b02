#pragma once

#include "platform/SecurityProbe.h"

#include "LockCore/CommandRunning.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvina {

// Inspects this computer: fileVault asks whether the home folder's file system is encrypted
// (dm-crypt under it, fscrypt on the folder, or eCryptfs), gatekeeper whether Secure Boot is
// on, sip whether AppArmor or SELinux enforces. Tools run through the runner by absolute path;
// kernel files are read below root, so tests can stand a folder in for the machine.
class LinuxSecurityProbe final : public SecurityProbe {
public:
  // home: the folder whose file system fileVault inspects; empty means $HOME.
  explicit LinuxSecurityProbe(std::shared_ptr<lockcore::CommandRunning> runner, std::filesystem::path root = "/",
                              std::filesystem::path home = {});

  lockcore::TextKey inspect(lockcore::TextKey item) override;

private:
  lockcore::TextKey diskEncryption();
  lockcore::TextKey secureBoot();
  lockcore::TextKey mandatoryAccessControl();

  // The file below root; none when it cannot be read.
  std::optional<std::string> readFile(const std::filesystem::path& relative) const;
  // The AppArmor profiles with their modes, from the profiles file or, where that is reserved
  // to root, from the mode file of each loaded profile.
  std::optional<std::string> apparmorProfiles() const;
  // The standard output of a tool as UTF-8 text; none when it could not run, wrote something
  // else, or (with requireSuccess) exited with another status than 0.
  std::optional<std::string> output(const std::string& tool, const std::vector<std::string>& arguments,
                                    bool requireSuccess);

  std::shared_ptr<lockcore::CommandRunning> runner_;
  std::filesystem::path root_;
  std::filesystem::path home_;
};

}  // namespace corvina
