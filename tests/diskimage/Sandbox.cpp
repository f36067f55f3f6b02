#include "Sandbox.h"

#include "ToolRun.h"

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessary::test {
namespace {

std::string decodeOctal(const std::string& field) {
  std::string decoded;
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (field[at] == '\\' && at + 3 < field.size()) {
      decoded += static_cast<char>(std::stoi(field.substr(at + 1, 3), nullptr, 8));
      at += 3;
    } else {
      decoded += field[at];
    }
  }
  return decoded;
}

bool isBelow(const std::string& path, const std::filesystem::path& root) {
  const std::string prefix = root.string() + "/";
  return path.starts_with(prefix);
}

}  // namespace

std::vector<MountEntry> mountTable() {
  std::ifstream file("/proc/self/mountinfo");
  std::vector<MountEntry> entries;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    MountEntry entry;
    std::string parent;
    std::string device;
    std::string root;
    std::string mountPoint;
    fields >> entry.id >> parent >> device >> root >> mountPoint;
    std::string field;
    while (fields >> field && field != "-") {
    }
    std::string source;
    fields >> entry.type >> source;
    entry.mountPoint = decodeOctal(mountPoint);
    entry.source = decodeOctal(source);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Sandbox::Sandbox() {
  std::filesystem::create_directory(home());
  if (const char* home = std::getenv("HOME")) previousHome_ = home;
  setenv("HOME", home().c_str(), 1);
}

Sandbox::~Sandbox() {
  std::vector<MountEntry> leftovers = mounts();
  // Innermost first.
  std::reverse(leftovers.begin(), leftovers.end());
  for (const MountEntry& mount : leftovers) {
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

std::vector<MountEntry> Sandbox::mounts() const {
  std::vector<MountEntry> below;
  for (MountEntry& entry : mountTable()) {
    if (isBelow(entry.mountPoint, root())) below.push_back(std::move(entry));
  }
  return below;
}

std::optional<std::filesystem::path> Sandbox::mountSmallDisk(const std::string& name, std::size_t bytes) const {
  const std::filesystem::path folder = root() / name;
  std::filesystem::create_directory(folder);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return std::nullopt;
  return folder;
}

bool hasFuse() { return access("/dev/fuse", F_OK) == 0; }

const char* fuseMissingReason() {
  return "/dev/fuse is absent on this machine, so no vault can be mounted; the disk-image tests that mount "
         "are skipped";
}

}  // namespace tessary::test
