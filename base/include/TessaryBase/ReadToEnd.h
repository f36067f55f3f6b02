#pragma once

#include "TessaryBase/SecretBuffer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarybase {

// Where a read to the end stopped.
enum class ReadEnd { endOfFile, overLimit };

// Appends what is left to read from the descriptor, up to its end or until the destination
// holds more than maximumBytes: a pipe, or a file in /proc, has no size to ask for beforehand.
// A failed read throws std::system_error, its text starting with `what`.
ReadEnd readToEnd(int fd, std::size_t maximumBytes, std::string& into, std::string_view what);

// The same for secret bytes: nothing read stays behind outside the buffer.
ReadEnd readToEnd(int fd, std::size_t maximumBytes, SecretBuffer& into, std::string_view what);

}  // namespace tessarybase
