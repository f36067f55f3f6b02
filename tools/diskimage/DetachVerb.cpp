#include "Arguments.h"
#include "Attachments.h"
#include "FolderLock.h"
#include "MountFolder.h"
#include "ToolError.h"
#include "Verbs.h"

#include <array>
#include <charconv>
#include <string>
#include <utility>

namespace diskimage::verbs {
namespace {

// The mount id in "/dev/diskN" or "/dev/diskNs1", the two devices the listing names.
int parseDevice(const tessarybase::DeviceEntry& entry) {
  const std::string_view device = entry.value();
  constexpr std::string_view kPrefix = "/dev/disk";
  int mountId = -1;
  if (device.starts_with(kPrefix)) {
    const std::string_view rest = device.substr(kPrefix.size());
    const auto [last, error] = std::from_chars(rest.data(), rest.data() + rest.size(), mountId);
    const std::string_view tail(last, static_cast<std::size_t>(rest.data() + rest.size() - last));
    const bool digitsOnly = !rest.empty() && rest.front() >= '0' && rest.front() <= '9';
    if (error == std::errc{} && digitsOnly && (tail.empty() || tail == "s1")) return mountId;
  }
  throw ToolError({"'", device, "' is not a device of an attached image"});
}

}  // namespace

void detach(Arguments arguments) {
  static constexpr std::array kSyntax{value("DEVICE")};
  const auto values = matchArguments("detach", arguments, kSyntax);
  const int mountId = parseDevice(tessarybase::DeviceEntry(std::string(values[0])));
  // The mount is looked up again once its folder is locked: while this run waited for the lock,
  // another could have detached it and an attach put a different volume at the same mount point.
  for (auto found = findAttached(mountId); found;) {
    const FolderLock lock(std::filesystem::path(found->mountPoint.value()).parent_path());
    auto current = findAttached(mountId);
    if (current && current->mountPoint == found->mountPoint && current->imagePath == found->imagePath) {
      MountFolder::unmount(current->mountPoint);
      return;
    }
    found = std::move(current);
  }
  throw ToolError({"no image is attached as '", values[0], "'"});
}

}  // namespace diskimage::verbs
