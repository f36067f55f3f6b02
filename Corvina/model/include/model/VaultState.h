#pragma once

#include "LockCore/TextKey.h"

#include <cstdint>

namespace corvina {

enum class VaultState : std::uint8_t { locked, unlocked, unknown, missing };

// The status text of the state: the keys locked, unlocked, unknown and missing.
constexpr lockcore::TextKey statusKey(VaultState state) noexcept {
  switch (state) {
  case VaultState::locked: return lockcore::TextKey::locked;
  case VaultState::unlocked: return lockcore::TextKey::unlocked;
  case VaultState::unknown: return lockcore::TextKey::unknown;
  case VaultState::missing: return lockcore::TextKey::missing;
  }
  return lockcore::TextKey::unknown;
}

}  // namespace corvina
