#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace diskimage {

// Bytes of a password. Their room is set once, so they are never moved to a new block and leave
// no copy behind, and explicit_bzero overwrites them when they go. Move-only.
//
// The tool keeps this small type of its own rather than LockCore's SecretBuffer: that one
// brings libcrypto, whose loading alone makes every run of the tool several milliseconds slower,
// and the vault engine runs the tool three or four times for each lock and unlock.
class SecretBytes {
public:
  explicit SecretBytes(std::size_t capacity);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  // Throws std::length_error beyond the capacity.
  void append(std::span<const std::uint8_t> bytes);
  void append(std::uint8_t byte) { append(std::span<const std::uint8_t>(&byte, 1)); }

  std::span<const std::uint8_t> bytes() const noexcept { return {data_.get(), size_}; }
  std::size_t size() const noexcept { return size_; }

private:
  void wipe() noexcept;

  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace diskimage
