#pragma once

#include <cstdint>
#include <span>

namespace lockcore {

// A cryptographically secure source of random bytes.
class RandomSource {
public:
  virtual ~RandomSource() = default;

  // Fills the buffer; throws PasswordError::unavailable when the source fails.
  virtual void fill(std::span<std::uint8_t> buffer) = 0;

  // The system's generator (OpenSSL's RAND_bytes).
  static RandomSource& system();
};

}  // namespace lockcore
