/*
 * Writes every byte of a view to a descriptor, looping over partial writes and retrying after
 * EINTR.
 */
#include "TessaryBase/WriteAll.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tessarybase {

void writeAll(int fd, std::string_view bytes, std::string_view what) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes with bytes left is reported as ENOSPC, since errno says nothing then.
    const int error = written < 0 ? errno : ENOSPC;
    if (written <= 0) throw std::system_error(error, std::system_category(), std::string(what));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace tessarybase
