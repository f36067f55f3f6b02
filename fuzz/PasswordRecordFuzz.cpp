// The app password file's record.

#include "FuzzInput.h"
#include "LockCore/PasswordRecord.h"
#include "LockCore/Json.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)lockcore::passwordRecordFromJson(lockcore::parseJson(fuzzing::text(data, size)));
  } catch (const std::exception&) {
    // A typed error is the answer to bad input; only a crash or undefined behaviour is a finding.
  }
  return 0;
}
