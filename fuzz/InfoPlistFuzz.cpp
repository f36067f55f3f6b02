// A disk image's Info.plist, read by the tool when it opens the image.

#include "FuzzInput.h"
#include "Image.h"

#include <exception>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path image = [] {
    std::filesystem::path folder = fuzzing::scratchFolder() / "fuzz.sparsebundle";
    std::filesystem::create_directories(folder / "data");
    return folder;
  }();
  fuzzing::writeFile(image / "Info.plist", fuzzing::text(data, size));
  try {
    (void)diskimage::Image::open(image.string());
  } catch (const std::exception&) {
    // A typed error is the answer to bad input; only a crash or undefined behaviour is a finding.
  }
  return 0;
}
