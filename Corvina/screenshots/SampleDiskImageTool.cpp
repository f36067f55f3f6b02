/*
 * Answers the disk-image tool's calls from sample data. Only the exact arguments "info -plist" get
 * an answer: a plist listing one attached image with its mount point. Every other call returns
 * status 1 with no output, six seconds late when slow. The executable, input and time limit are
 * ignored.
 */
#include "SampleDiskImageTool.h"

#include <QString>

#include <chrono>
#include <thread>

namespace corvina {
namespace {

// Qt's HTML escaping replaces &, <, > and ", so a path holding them stays well-formed text inside
// a plist string.
std::string escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped().toStdString(); }

}  // namespace

SampleDiskImageTool::SampleDiskImageTool(std::string attachedImage, std::string mountPoint, bool slow)
    : attachedImage_(std::move(attachedImage)), mountPoint_(std::move(mountPoint)), slow_(slow) {}

lockcore::CommandResult SampleDiskImageTool::run(const std::string&, const std::vector<std::string>& arguments,
                                                 std::optional<std::span<const std::uint8_t>>,
                                                 std::chrono::milliseconds) {
  // The comparison is exact in count and order, so extra or reordered arguments count as another
  // verb.
  if (arguments != std::vector<std::string>{"info", "-plist"}) {
    // The sleep blocks whichever thread called run.
    if (slow_) std::this_thread::sleep_for(std::chrono::seconds(6));
    return {.status = 1, .output = {}, .errorOutput = {}};
  }
  // Two entities: the whole disk without a mount point, then its slice carrying the mount point.
  const std::string listing =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>images</key><array><dict>"
      "<key>image-path</key><string>" +
      escaped(attachedImage_) +
      "</string><key>system-entities</key><array>"
      "<dict><key>dev-entry</key><string>/dev/disk4</string></dict>"
      "<dict><key>dev-entry</key><string>/dev/disk4s1</string><key>mount-point</key><string>" +
      escaped(mountPoint_) + "</string></dict></array></dict></array></dict>\n</plist>\n";
  return {.status = 0, .output = std::vector<std::uint8_t>(listing.begin(), listing.end()), .errorOutput = {}};
}

}  // namespace corvina
