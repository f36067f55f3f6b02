#pragma once

#include <cstddef>

namespace tessary::test {

// Watches one heap block until it goes back to the allocator and notes whether its first
// `size` bytes were all zero at that moment. The test executable replaces the global
// operator delete to do so. One watch at a time.
class FreedBlockWatch {
public:
  FreedBlockWatch(const void* block, std::size_t size) noexcept;
  ~FreedBlockWatch();
  FreedBlockWatch(const FreedBlockWatch&) = delete;
  FreedBlockWatch& operator=(const FreedBlockWatch&) = delete;

  bool freed() const noexcept;
  // Meaningful once freed().
  bool zeroWhenFreed() const noexcept;
};

}  // namespace tessary::test
