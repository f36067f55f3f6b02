#include "Fuse.h"

#include "HelperProgram.h"
#include "ToolError.h"

#include <sys/vfs.h>

#include <cerrno>

namespace diskimage::fuse {

bool isDisconnected(const std::filesystem::path& mountPoint) {
  struct statfs status {};
  return ::statfs(mountPoint.c_str(), &status) != 0 && errno == ENOTCONN;
}

void unmount(const std::filesystem::path& mountPoint) {
  const int status = runHelper("fusermount3", {"-u", "--", mountPoint});
  if (status != 0) throw ToolError("cannot detach: the volume is in use or cannot be unmounted");
}

}  // namespace diskimage::fuse
