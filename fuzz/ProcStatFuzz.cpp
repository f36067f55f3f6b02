// The line of /proc/PID/stat, whose command name may hold any byte, parentheses included.

#include "FuzzInput.h"
#include "platform/linux/ProcStat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)corvina::ProcStat::parse(fuzzing::text(data, size));
  return 0;
}
