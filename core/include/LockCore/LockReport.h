#pragma once

#include "LockCore/Attachment.h"

#include <exception>
#include <optional>
#include <vector>

namespace lockcore {

// What locking several images in one pass found. failures holds one entry per image, in the
// order asked: null when the image is no longer attached, else what kept it attached or made
// that unknown. remaining is the attachment list read after the detaches, when it was read.
struct LockReport {
  std::vector<std::exception_ptr> failures;
  std::optional<std::vector<Attachment>> remaining;
};

}  // namespace lockcore
