#pragma once

#include "LockCore/TextKey.h"

namespace corvina {

// Inspects one protection of this computer. item is fileVault (disk encryption of the home
// folder), gatekeeper (Secure Boot) or sip (mandatory access control); the verdict is enabled,
// disabled or unavailable, and any failure is unavailable. Blocking: run it off the main thread.
class SecurityProbe {
public:
  virtual ~SecurityProbe() = default;
  virtual lockcore::TextKey inspect(lockcore::TextKey item) = 0;
};

}  // namespace corvina
