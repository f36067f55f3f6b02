#pragma once

#include "TessaryBase/ChildResult.h"
#include "TessaryBase/Deadline.h"
#include "TessaryBase/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tessarybase::detail {

// The parent's ends of a child's standard streams; output and errors are empty when the child
// writes them elsewhere.
struct ChildStreams {
  UniqueFd input;
  UniqueFd output;
  UniqueFd errors;
};

// Writes the input (none: the input is closed at once) and reads the output and standard error
// until both have ended, serving all three at once; the status is left for the caller to add.
// A child that closes its input before taking all of it is noted, and its streams served on.
// Throws the error of a failed write, read or close, and ETIMEDOUT when the deadline passes
// first. Keeps at most errorTailBytes of standard error, the last ones.
ChildResult exchange(ChildStreams& streams, std::optional<std::span<const std::uint8_t>> input, Deadline deadline,
                     std::size_t errorTailBytes);

}  // namespace tessarybase::detail
