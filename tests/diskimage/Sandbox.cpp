/*
 * Sets up and tears down one test's folder tree. The constructor creates root/home and points HOME
 * at it, remembering the old value. The destructor undoes every mount still below the root and
 * then restores HOME. mounts and mountSmallDisk let tests inspect and add mounts, and hasFuse
 * tells whether FUSE mounting is possible at all.
 */
#include "Sandbox.h"

#include "ToolRun.h"

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace tessary::test {

Sandbox::Sandbox() {
  std::filesystem::create_directory(home());
  // The old HOME is saved before it is replaced, so the destructor can restore it, or unset HOME
  // if it was unset.
  if (const char* home = std::getenv("HOME")) previousHome_ = home;
  setenv("HOME", home().c_str(), 1);
}

Sandbox::~Sandbox() {
  std::vector<MountEntry> leftovers = mounts();
  // Innermost first.
  std::reverse(leftovers.begin(), leftovers.end());
  for (const MountEntry& mount : leftovers) {
    // FUSE mounts go through fusermount3 -u and other types through umount2; when either fails, a
    // lazy detach follows.
    const bool unmounted = mount.type.starts_with("fuse")
                               ? runProgram("/usr/bin/fusermount3", {"-u", mount.mountPoint}).status == 0
                               : umount2(mount.mountPoint.c_str(), 0) == 0;
    // A test that failed may still hold something open in it; this is cleanup only.
    if (!unmounted) umount2(mount.mountPoint.c_str(), MNT_DETACH);
  }
  if (previousHome_) {
    setenv("HOME", previousHome_->c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

std::vector<MountEntry> Sandbox::mounts() const { return mountsBelow(root()); }

std::optional<std::filesystem::path> Sandbox::mountSmallDisk(const std::string& name, std::size_t bytes) const {
  const std::filesystem::path folder = root() / name;
  std::filesystem::create_directory(folder);
  // Example: bytes 1048576 gives the options size=1048576,mode=0700.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  // The folder created above stays even when the mount is refused.
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::nullopt;
  return folder;
}

bool hasFuse() { return access("/dev/fuse", F_OK) == 0; }

const char* fuseMissingReason() {
  return "/dev/fuse is absent on this machine, so no vault can be mounted; the disk-image tests that mount "
         "are skipped";
}

}  // namespace tessary::test
