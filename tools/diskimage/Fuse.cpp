/*
 * Checks a FUSE mount through statfs and unmounts it through fusermount3, turning a failed unmount
 * into a ToolError.
 */
#include "Fuse.h"

#include "HelperProgram.h"
#include "ToolError.h"

#include <sys/vfs.h>

#include <cerrno>

namespace diskimage::fuse {

bool isDisconnected(const tessarybase::MountPoint& mountPoint) {
  struct statfs status {};
  // errno is read only when statfs failed; any error other than ENOTCONN gives false.
  return ::statfs(mountPoint.value().c_str(), &status) != 0 && errno == ENOTCONN;
}

void unmount(const tessarybase::MountPoint& mountPoint) {
  const int status = runHelper("fusermount3", {"-u", "--", mountPoint.value()});
  if (status != 0) throw ToolError("cannot detach: the volume is in use or cannot be unmounted");
}

}  // namespace diskimage::fuse
