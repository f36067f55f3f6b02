/*
 * Finds the mount that holds a path by choosing the longest mount point in the mount table that
 * contains it.
 */
#include "platform/linux/MountInfo.h"

#include "TessaryBase/MountTable.h"

namespace corvina {

namespace {

bool contains(std::string_view mountPoint, std::string_view path) {
  if (mountPoint == "/") return path.starts_with('/');
  // The match must end at a slash: "/home" contains "/home" and "/home/a" but not "/homer".
  return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::optional<MountEntry> mountHolding(std::string_view mountInfo, std::string_view path) {
  std::optional<MountEntry> best;
  for (tessarybase::Mount& mount : tessarybase::parseMountTable(mountInfo)) {
    const std::string& mountPoint = mount.mountPoint.value();
    // With >=, a later entry at the same mount point replaces an earlier one, so the later of two
    // stacked mounts is chosen.
    if (contains(mountPoint, path) && (!best || mountPoint.size() >= best->mountPoint.size())) {
      best = MountEntry{mountPoint, std::move(mount.type), std::move(mount.source)};
    }
  }
  return best;
}

}  // namespace corvina
