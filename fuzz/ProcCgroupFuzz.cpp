// /proc/PID/cgroup, from which a process's systemd unit and application are read.

#include "FuzzInput.h"
#include "platform/linux/AppScope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)corvina::AppScope::fromCgroup(fuzzing::text(data, size));
  return 0;
}
