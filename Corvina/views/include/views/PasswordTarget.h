#pragma once

#include "LockCore/Vault.h"

#include <optional>
#include <string>

namespace corvina {

// What the password editor changes: the app unlock password or one vault's password.
class PasswordTarget {
public:
  static PasswordTarget application() { return PasswordTarget(std::nullopt); }
  static PasswordTarget vault(lockcore::Vault vault) { return PasswordTarget(std::move(vault)); }

  bool isApplication() const noexcept { return !vault_; }
  // The vault whose password is changed; none for the app password.
  const std::optional<lockcore::Vault>& vault() const noexcept { return vault_; }

  // The vault's id in upper case, or "application".
  std::string id() const { return vault_ ? vault_->id.toString() : std::string("application"); }

  friend bool operator==(const PasswordTarget&, const PasswordTarget&) = default;

private:
  explicit PasswordTarget(std::optional<lockcore::Vault> vault) : vault_(std::move(vault)) {}

  std::optional<lockcore::Vault> vault_;
};

}  // namespace corvina
