/*
 * Reads a descriptor until end of file, in 16 KiB chunks, into a string or a SecretBuffer. Both
 * overloads share readChunks; the secret one keeps its chunk in a WipedChunk, so the stack copy is
 * zeroed on return and on throw alike.
 */
#include "TessaryBase/ReadToEnd.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>

namespace tessarybase {
namespace {

using Chunk = std::array<std::uint8_t, 16384>;

void append(std::string& into, std::span<const std::uint8_t> bytes) { into.append(bytes.begin(), bytes.end()); }
void append(SecretBuffer& into, std::span<const std::uint8_t> bytes) { into.append(bytes); }

template <class Destination>
ReadEnd readChunks(int fd, std::size_t maximumBytes, Destination& into, Chunk& chunk, std::string_view what) {
  // The limit is checked before each read, so the destination may end up to one chunk past
  // maximumBytes before overLimit is returned. With maximumBytes 0, an empty file gives endOfFile
  // and a one-byte file gives overLimit.
  while (into.size() <= maximumBytes) {
    const ssize_t count = ::read(fd, chunk.data(), chunk.size());
    if (count < 0) {
      // A read cut short by a signal is retried.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::system_category(), std::string(what));
    }
    if (count == 0) return ReadEnd::endOfFile;
    append(into, std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(count)));
  }
  return ReadEnd::overLimit;
}

// A chunk that held secret bytes, zeroed on every path out.
struct WipedChunk {
  Chunk bytes;
  ~WipedChunk() { wipeMemory(bytes.data(), bytes.size()); }
};

}  // namespace

ReadEnd readToEnd(int fd, std::size_t maximumBytes, std::string& into, std::string_view what) {
  Chunk chunk;
  return readChunks(fd, maximumBytes, into, chunk, what);
}

ReadEnd readToEnd(int fd, std::size_t maximumBytes, SecretBuffer& into, std::string_view what) {
  WipedChunk chunk;
  return readChunks(fd, maximumBytes, into, chunk.bytes, what);
}

}  // namespace tessarybase
