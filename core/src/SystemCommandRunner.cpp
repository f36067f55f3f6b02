#include "LockCore/SystemCommandRunner.h"

#include "TessaryBase/RunChild.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace lockcore {

CommandResult SystemCommandRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                       std::optional<std::span<const std::uint8_t>> input,
                                       std::chrono::milliseconds timeLimit) {
  tessarybase::ChildResult child =
      tessarybase::runChild(tessarybase::ChildCommand{.program = executable, .arguments = arguments}, input,
                            std::chrono::steady_clock::now() + timeLimit, CommandResult::kMaximumErrorOutputBytes);
  // The child has been waited for; the caller still learns that its input did not all arrive.
  if (child.inputRefused) throw std::system_error(EPIPE, std::system_category());
  return CommandResult{child.status, std::move(child.output), std::move(child.errorTail)};
}

}  // namespace lockcore
