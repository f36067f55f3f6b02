/*
 * Keeps secret bytes in bytes_ and zeroes them with explicit_bzero before the object lets go of
 * them: on destruction, and before move assignment replaces them.
 */
#include "TessaryBase/SecretBuffer.h"

#include <cstring>

#include <string>

namespace tessarybase {

void wipeMemory(void* memory, std::size_t size) noexcept {
  // Unlike a plain memset, explicit_bzero is not dropped when the memory is not read afterwards.
  if (size != 0) ::explicit_bzero(memory, size);
}

SecretBuffer::SecretBuffer(std::size_t capacity) { bytes_.reserve(capacity); }

SecretBuffer::~SecretBuffer() { wipe(); }

SecretBuffer::SecretBuffer(SecretBuffer&& other) noexcept : bytes_(std::move(other.bytes_)) {}

SecretBuffer& SecretBuffer::operator=(SecretBuffer&& other) noexcept {
  if (this != &other) {
    wipe();
    // The old bytes were wiped just above, so only the moved-in ones remain.
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBuffer::append(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void SecretBuffer::append(std::string_view bytes) {
  append(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SecretBuffer::append(std::uint8_t byte) { bytes_.push_back(byte); }

void SecretBuffer::wipe() noexcept { wipeMemory(bytes_.data(), bytes_.size()); }

void wipeString(std::string& text) noexcept {
  // The whole capacity: a shorter string may sit in memory that once held a longer secret.
  wipeMemory(text.data(), text.capacity());
  text.clear();
}

}  // namespace tessarybase
