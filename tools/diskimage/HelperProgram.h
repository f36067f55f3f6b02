#pragma once

#include "TessaryBase/ChildCommand.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace diskimage {

// Runs a helper program to its end and returns its exit status, or 128 plus the signal number
// when a signal ended it. It is found on PATH, reads the input on its standard input, writes its
// standard output and error to /dev/null, runs in "/" and inherits no other descriptor: a daemon
// it leaves behind (gocryptfs) must hold nothing of the tool's caller, or a caller reading the
// tool's output to its end would wait until that daemon exits. A helper that stops reading its
// input early is no error here: its exit status tells.
//
// A helper that leaves a daemon behind runs in a session of its own: a caller that ends the
// tool's process group (at a time limit, say) must not take the daemon of a mounted vault with
// it. Throws ToolError when the program is not installed or cannot be run.
int runHelper(const std::string& program, const std::vector<std::string>& arguments,
              std::span<const std::uint8_t> input = {},
              tessarybase::ChildCommand::Group group = tessarybase::ChildCommand::Group::callers);

}  // namespace diskimage
