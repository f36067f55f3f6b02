/*
 * Puts a helper run into one call of runChild: the command is looked up on PATH, its output
 * discarded and it is started in "/", with the caller's group choice passed on. Failures to start
 * it become ToolError.
 */
#include "HelperProgram.h"

#include "TessaryBase/RunChild.h"
#include "ToolError.h"

#include <system_error>

namespace diskimage {

int runHelper(const std::string& program, const std::vector<std::string>& arguments,
              std::span<const std::uint8_t> input, tessarybase::ChildCommand::Group group) {
  const tessarybase::ChildCommand command{.program = program,
                                          .arguments = arguments,
                                          .lookup = tessarybase::ChildCommand::Lookup::searchPath,
                                          .group = group,
                                          .output = tessarybase::ChildCommand::Output::discarded,
                                          .startsInRoot = true};
  try {
    // The run has no deadline; only the exit status is kept.
    return tessarybase::runChild(command, input, tessarybase::kNoDeadline, 0).status;
  } catch (const std::system_error& error) {
    // ENOENT when starting means the program was not found on PATH, reported as not installed; any
    // other system error keeps its code.
    if (error.code() == std::errc::no_such_file_or_directory) throw ToolError({program, " is not installed"});
    throwSystemError({"cannot run ", program}, error.code().value());
  }
}

}  // namespace diskimage
