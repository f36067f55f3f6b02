#pragma once

#include <sys/types.h>

#include <optional>

namespace corvina {

// The pids the kernel may have handed to new processes between two moments, from the last pid
// it had handed out at each (the last field of /proc/loadavg, in the reader's pid namespace).
// Pids go out in increasing order and wrap around at pid_max, so a pid outside the window still
// names the process it named at the first moment, if that one still runs. Without both moments,
// every pid may be new.
class PidWindow {
public:
  PidWindow(std::optional<pid_t> lastBefore, std::optional<pid_t> lastAfter) noexcept
      : lastBefore_(lastBefore), lastAfter_(lastAfter) {}

  bool mayBeNew(pid_t pid) const noexcept {
    if (!lastBefore_ || !lastAfter_) return true;
    if (*lastAfter_ >= *lastBefore_) return pid > *lastBefore_ && pid <= *lastAfter_;
    return pid > *lastBefore_ || pid <= *lastAfter_;  // wrapped
  }

private:
  std::optional<pid_t> lastBefore_;
  std::optional<pid_t> lastAfter_;
};

}  // namespace corvina
