#include "Fuse.h"

#include "ChildProcess.h"
#include "ToolError.h"

namespace diskimage::fuse {

void unmount(const std::filesystem::path& mountPoint) {
  const int status = ChildProcess::run("fusermount3", {"-u", "--", mountPoint});
  if (status != 0) throw ToolError("cannot detach: the volume is in use or cannot be unmounted");
}

}  // namespace diskimage::fuse
