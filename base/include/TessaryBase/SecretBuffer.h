#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarybase {

// Overwrites the bytes with zeros in a way the optimiser keeps.
void wipeMemory(void* memory, std::size_t size) noexcept;

// Bytes that held a password: overwritten with zeros on wipe() and again when destroyed.
// Move-only, so no stray copy of the secret is made by accident.
class SecretBuffer {
public:
  SecretBuffer() = default;
  explicit SecretBuffer(std::size_t capacity);
  ~SecretBuffer();

  SecretBuffer(SecretBuffer&& other) noexcept;
  SecretBuffer& operator=(SecretBuffer&& other) noexcept;
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;

  void append(std::span<const std::uint8_t> bytes);
  void append(std::string_view bytes);
  void append(std::uint8_t byte);

  // Overwrites every byte with zero; the size stays.
  void wipe() noexcept;

  std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
  std::size_t size() const noexcept { return bytes_.size(); }

private:
  // Zeroes every block before handing it back, so growing the vector leaves no copy behind.
  template <class T>
  struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    explicit WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* items, std::size_t count) noexcept {
      wipeMemory(items, count * sizeof(T));
      std::allocator<T>().deallocate(items, count);
    }
    friend bool operator==(const WipingAllocator&, const WipingAllocator&) = default;
  };

  std::vector<std::uint8_t, WipingAllocator<std::uint8_t>> bytes_;
};

// Overwrites a string's characters with zeros in a way the optimiser keeps, then empties it.
void wipeString(std::string& text) noexcept;

}  // namespace tessarybase
