#pragma once

#include <string_view>

namespace tessarybase {

// Writes all the bytes to the descriptor. A failed write throws std::system_error, its text
// starting with `what`; so does a file that takes nothing (ENOSPC), which would otherwise be
// offered the same bytes for ever.
void writeAll(int fd, std::string_view bytes, std::string_view what);

}  // namespace tessarybase
