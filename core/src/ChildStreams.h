#pragma once

#include "ChildProcess.h"
#include "TessaryBase/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lockcore::detail {

// The parent's ends of a child's three standard streams.
struct ChildStreams {
  tessarybase::UniqueFd input;
  tessarybase::UniqueFd output;
  tessarybase::UniqueFd errors;
};

// What a child wrote: all of its output, and the last bytes of its standard error.
struct ChildWriting {
  std::vector<std::uint8_t> output;
  std::string errorTail;
};

// Writes the input (none: the input is closed at once) and reads the output and standard error
// until both have ended, serving all three at once. Throws EPIPE when the child closed its input
// before taking all of it, the error of a failed write, read or close, and ETIMEDOUT when the
// deadline passes first. Keeps at most errorTailBytes of standard error, the last ones.
ChildWriting exchange(ChildStreams& streams, std::optional<std::span<const std::uint8_t>> input, Deadline deadline,
                      std::size_t errorTailBytes);

}  // namespace lockcore::detail
