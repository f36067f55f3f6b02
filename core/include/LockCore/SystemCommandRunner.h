#pragma once

#include "LockCore/CommandRunning.h"

namespace lockcore {

// Starts real child processes: no shell, no search path, standard error to /dev/null, no
// inherited descriptors, no zombies, and no SIGPIPE for the caller. Safe to call from several
// threads at once.
class SystemCommandRunner final : public CommandRunning {
public:
  CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                    std::optional<std::span<const std::uint8_t>> input) override;
};

}  // namespace lockcore
