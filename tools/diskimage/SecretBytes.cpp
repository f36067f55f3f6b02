/*
 * A heap block of fixed size holds the bytes. append copies bytes in, moves hand the block over
 * without copying, and the whole block is zeroed before it is freed or replaced.
 */
#include "SecretBytes.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace diskimage {

SecretBytes::SecretBytes(std::size_t capacity)
    : data_(std::make_unique<std::uint8_t[]>(capacity)), capacity_(capacity) {}

SecretBytes::~SecretBytes() { wipe(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // The bytes held now are cleared before another object's block takes their place.
    wipe();
    data_ = std::move(other.data_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SecretBytes::append(std::span<const std::uint8_t> bytes) {
  // Comparing with the free room cannot overflow, since size_ never exceeds capacity_.
  if (bytes.size() > capacity_ - size_) throw std::length_error("secret bytes over capacity");
  if (!bytes.empty()) std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void SecretBytes::wipe() noexcept {
  // The whole capacity is cleared, not only the bytes appended.
  if (data_) ::explicit_bzero(data_.get(), capacity_);
}

}  // namespace diskimage
