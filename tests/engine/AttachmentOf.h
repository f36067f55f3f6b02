#pragma once

#include "LockCore/Attachment.h"

#include <string>
#include <vector>

namespace tessary::test {

// An attachment spelt with plain strings, as the tests write the tool's listings.
inline lockcore::Attachment attachmentOf(const std::string& image, const std::vector<std::string>& devices,
                                         const std::vector<std::string>& mountPoints = {}) {
  lockcore::Attachment attachment{tessarybase::ImagePath(image), {}, {}};
  for (const std::string& device : devices) attachment.devices.emplace_back(device);
  for (const std::string& mountPoint : mountPoints) attachment.mountPoints.emplace_back(mountPoint);
  return attachment;
}

}  // namespace tessary::test
