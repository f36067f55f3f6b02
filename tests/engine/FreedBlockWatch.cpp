/*
 * Replaces the global operator new and both the unsized and sized operator delete so that each
 * freed block passes through inspectBeforeFree first. A FreedBlockWatch stores one address and
 * size in atomics. When that address is deleted, the code records the freed flag and whether the
 * first size bytes were all zero, then clears the watch so a later block at the same address is
 * not checked.
 */
#include "FreedBlockWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace tessary::test {
namespace {

std::atomic<const void*> watchedBlock{nullptr};
std::atomic<std::size_t> watchedSize{0};
std::atomic<bool> blockFreed{false};
std::atomic<bool> blockZero{false};

void inspectBeforeFree(void* block) noexcept {
  if (block == nullptr || block != watchedBlock.load()) return;
  const auto* bytes = static_cast<const unsigned char*>(block);
  blockZero = std::all_of(bytes, bytes + watchedSize.load(), [](unsigned char byte) { return byte == 0; });
  blockFreed = true;
  watchedBlock = nullptr;
}

}  // namespace

FreedBlockWatch::FreedBlockWatch(const void* block, std::size_t size) noexcept {
  blockFreed = false;
  blockZero = false;
  watchedSize = size;
  // The block is published last, so a delete never sees it paired with the previous watch's size.
  watchedBlock = block;
}

FreedBlockWatch::~FreedBlockWatch() { watchedBlock = nullptr; }

bool FreedBlockWatch::freed() const noexcept { return blockFreed; }

bool FreedBlockWatch::zeroWhenFreed() const noexcept { return blockZero; }

}  // namespace tessary::test

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  tessary::test::inspectBeforeFree(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  tessary::test::inspectBeforeFree(block);
  std::free(block);
}
