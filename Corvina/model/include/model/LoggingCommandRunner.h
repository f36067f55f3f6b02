#pragma once

#include "LockCore/CommandRunning.h"

#include <memory>

namespace corvina {

// Logs every run of the runner it wraps under tessary.vault: the verb (the first argument),
// the exit status, how long it took and the end of the tool's standard error, or the error the
// run threw. Results and errors pass on unchanged. Nothing else of the command line is logged,
// and never the input, which carries passwords.
class LoggingCommandRunner final : public lockcore::CommandRunning {
public:
  explicit LoggingCommandRunner(std::shared_ptr<lockcore::CommandRunning> runner);

  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input,
                              std::chrono::milliseconds timeLimit) override;

private:
  std::shared_ptr<lockcore::CommandRunning> runner_;
};

}  // namespace corvina
