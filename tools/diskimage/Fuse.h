#pragma once

#include "TessaryBase/MountPoint.h"

namespace diskimage::fuse {

// Unmounts a FUSE mount with fusermount3, never lazily and never forced: while a file in it is
// open or a process works inside it the unmount fails, the mount stays and nothing is lost.
// The daemon is never signalled either, since gocryptfs unmounts lazily on SIGTERM.
// Throws ToolError when the unmount did not happen.
void unmount(const tessarybase::MountPoint& mountPoint);

// True when the FUSE mount at the folder has lost its daemon: the folder answers "Transport
// endpoint is not connected" and nothing in it can be reached until it is unmounted.
bool isDisconnected(const tessarybase::MountPoint& mountPoint);

}  // namespace diskimage::fuse
