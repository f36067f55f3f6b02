#pragma once

#include "LockCore/CurrentPassword.h"
#include "LockCore/NewPassword.h"
#include "TessaryBase/SecretBuffer.h"
#include "TessaryBase/Tagged.h"

#include <QString>

#include <memory>
#include <string_view>

namespace corvina {

// A password on its way to LockCore: its UTF-8 bytes, zeroed when the last holder lets go (the
// worker thread may hold it longer than the coroutine that made it).
using Secret = std::shared_ptr<const tessarybase::SecretBuffer>;

// The two passwords of a change as typed, each in its role, so that they cannot be swapped.
using CurrentPasswordText = tessarybase::Tagged<QString, lockcore::CurrentPasswordRole>;
using NewPasswordText = tessarybase::Tagged<QString, lockcore::NewPasswordRole>;

// Converts once; the intermediate buffer is zeroed before returning.
Secret utf8Secret(const QString& password);

inline std::string_view secretView(const Secret& secret) noexcept {
  const auto bytes = secret->bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace corvina
