// /proc/self/mountinfo, escapes and all.

#include "FuzzInput.h"
#include "TessaryBase/MountTable.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)tessarybase::parseMountTable(fuzzing::text(data, size));
  } catch (const std::exception&) {
    // A typed error is the answer to bad input; only a crash or undefined behaviour is a finding.
  }
  return 0;
}
