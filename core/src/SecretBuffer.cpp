/*
 * Holds secret bytes in a vector and overwrites them with OPENSSL_cleanse on wipe, on destruction
 * and on move assignment, where the target's old bytes are cleared before it takes the other's
 * storage.
 */
#include "LockCore/SecretBuffer.h"

#include <openssl/crypto.h>

#include <string>

namespace lockcore {

void SecretBuffer::wipeMemory(void* memory, std::size_t size) noexcept {
  // A zero size skips the call, which also covers the data pointer of an empty vector.
  if (size != 0) OPENSSL_cleanse(memory, size);
}

SecretBuffer::SecretBuffer(std::size_t capacity) { bytes_.reserve(capacity); }

SecretBuffer::~SecretBuffer() { wipe(); }

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept : bytes_(std::move(other.bytes_)) {}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept {
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBuffer::append(std::string_view bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void SecretBuffer::append(std::uint8_t byte) { bytes_.push_back(byte); }

void SecretBuffer::wipe() noexcept { wipeMemory(bytes_.data(), bytes_.size()); }

void wipeString(std::string& text) noexcept {
  // The whole capacity: a shorter string may sit in memory that once held a longer secret.
  OPENSSL_cleanse(text.data(), text.capacity());
  text.clear();
}

}  // namespace lockcore
