// The disk-image tool's list of attached images, as the vault engine reads it.

#include "FuzzInput.h"
#include "LockCore/ImageInfo.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)lockcore::ImageInfo::parse(fuzzing::bytes(data, size));
  } catch (const std::exception&) {
    // A typed error is the answer to bad input; only a crash or undefined behaviour is a finding.
  }
  return 0;
}
