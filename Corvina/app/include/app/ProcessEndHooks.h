#pragma once

#include "FinalLock.h"

#include <QtGlobal>

#include <exception>

namespace corvina {

// Runs the final lock on each way out of the process that bypasses the quit path: exit() (Qt
// calls it when the X connection breaks), a fatal Qt message and std::terminate. SIGKILL
// cannot be caught. One instance at a time; once it is gone, the earlier message and
// terminate handlers are back and the exit handler does nothing.
class ProcessEndHooks {
public:
  explicit ProcessEndHooks(FinalLock& lock);
  ~ProcessEndHooks();

  ProcessEndHooks(const ProcessEndHooks&) = delete;
  ProcessEndHooks& operator=(const ProcessEndHooks&) = delete;

private:
  QtMessageHandler previousMessageHandler_;
  std::terminate_handler previousTerminateHandler_;
};

}  // namespace corvina
