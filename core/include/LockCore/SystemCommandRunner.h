#pragma once

#include "LockCore/CommandRunning.h"

namespace lockcore {

// Starts real child processes: no shell, no search path, no inherited descriptors, no zombies,
// and no SIGPIPE for the caller. Safe to call from several threads at once.
//
// The status is the exit status, or 128 + the signal number for a child ended by a signal.
// The executable must be an absolute path and no argument may hold a NUL byte, else EINVAL is
// thrown before anything starts. Input that cannot be written because the child has already
// closed its end throws EPIPE; the child is still waited for. Input, output and standard error
// are served together, so a child that fills one pipe while the caller waits on another never
// stalls. The child runs in its own process group, so a terminal's Ctrl+C meant for the
// application does not cut it short, and at the time limit the whole group is ended: SIGTERM,
// then SIGKILL after a short grace. Whatever the child started in a session of its own is left
// alone.
class SystemCommandRunner final : public CommandRunning {
public:
  CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                    std::optional<std::span<const std::uint8_t>> input, std::chrono::milliseconds timeLimit) override;
};

}  // namespace lockcore
