#include "Arguments.h"
#include "Attachments.h"
#include "FolderLock.h"
#include "MountFolder.h"
#include "ToolError.h"
#include "Verbs.h"

#include <array>
#include <charconv>
#include <string>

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
  const auto attached = findAttached(parseDevice(tessarybase::DeviceEntry(std::string(values[0]))));
  if (!attached) throw ToolError({"no image is attached as '", values[0], "'"});

  const FolderLock lock(std::filesystem::path(attached->mountPoint.value()).parent_path());
  MountFolder::unmount(attached->mountPoint);
}

}  // namespace diskimage::verbs
