#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace diskimage {

// The whole content of the regular file `name` in `folder` (a descriptor, or AT_FDCWD), read
// up to `limit` bytes. Opened without blocking, so a FIFO put in its place never stalls the
// tool, and never through a symbolic link at its last component. nullopt when it is missing,
// a link, not a regular file or larger than the limit; ToolError when it cannot be read.
// Files in /proc count as regular files whose size shows only in reading.
std::optional<std::string> readRegularFile(int folder, const char* name, std::size_t limit);

}  // namespace diskimage
