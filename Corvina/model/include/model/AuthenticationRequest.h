#pragma once

#include "LockCore/Uuid.h"

namespace corvina {

// A pending request for the app password; the window shows one sheet per request.
struct AuthenticationRequest {
  lockcore::Uuid id;

  friend bool operator==(const AuthenticationRequest&, const AuthenticationRequest&) = default;
};

}  // namespace corvina
