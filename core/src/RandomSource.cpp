/*
 * Fills buffers with random bytes from OpenSSL, through one process-wide source that system()
 * returns.
 */
#include "LockCore/RandomSource.h"

#include "LockCore/PasswordError.h"

#include <openssl/rand.h>

#include <climits>

namespace lockcore {
namespace {

class OpenSslRandomSource final : public RandomSource {
public:
  void fill(std::span<std::uint8_t> buffer) override {
    // RAND_bytes takes an int length, so a larger request is refused up front, and both that and a
    // failed draw throw PasswordError unavailable rather than leave the buffer partly filled.
    if (buffer.size() > static_cast<std::size_t>(INT_MAX) ||
        RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
      throw PasswordError(PasswordError::unavailable);
    }
  }
};

}  // namespace

RandomSource& RandomSource::system() {
  static OpenSslRandomSource source;
  return source;
}

}  // namespace lockcore
