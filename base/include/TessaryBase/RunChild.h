#pragma once

#include "TessaryBase/ChildCommand.h"
#include "TessaryBase/ChildResult.h"
#include "TessaryBase/Deadline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tessarybase {

// Runs the command to its end: writes the input to its standard input (none: closed at once),
// reads its output and standard error while it runs and waits for it. The three streams are
// served together, so a child that fills one pipe while the caller waits on another never
// stalls; at most errorTailBytes of standard error are kept, the last ones.
//
// No shell, no descriptor but the three standard streams, default signal handling, no zombie
// left on any path and no SIGPIPE for the caller. A child still running at the deadline is ended
// with its group (SIGTERM, then SIGKILL after a short grace) and ETIMEDOUT thrown. A program
// that cannot start (EINVAL for a relative path where an absolute one is needed or an argument
// holding a NUL byte) or streams that cannot be served throw std::system_error. Safe to call
// from several threads at once.
ChildResult runChild(const ChildCommand& command, std::optional<std::span<const std::uint8_t>> input, Deadline deadline,
                     std::size_t errorTailBytes);

}  // namespace tessarybase
