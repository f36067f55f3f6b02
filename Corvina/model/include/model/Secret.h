#pragma once

#include "LockCore/SecretBuffer.h"

#include <QString>

#include <memory>
#include <string_view>

namespace corvina {

// A password on its way to LockCore: its UTF-8 bytes, zeroed when the last holder lets go (the
// worker thread may hold it longer than the coroutine that made it).
using Secret = std::shared_ptr<const lockcore::SecretBuffer>;

// Converts once; the intermediate buffer is zeroed before returning.
Secret utf8Secret(const QString& password);

inline std::string_view secretView(const Secret& secret) noexcept {
  const auto bytes = secret->bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace corvina
