/*
 * Gives fuzz targets a single temporary folder for the whole process and writes their inputs into
 * it as files. The folder is made with mkdtemp on first use and removed with all its contents when
 * static objects are destroyed.
 */
#include "FuzzInput.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fuzzing {
namespace {

class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-fuzz.XXXXXX").string();
    // mkdtemp replaces the six X's in place, so afterwards the string holds the folder's real
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // Removal errors are dropped so that the destructor does not throw.
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

void writeFile(const std::filesystem::path& file, std::string_view content) {
  // Truncation replaces any earlier input, so each run sees only its own bytes.
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!stream) throw std::runtime_error("cannot write the input file");
}

}  // namespace fuzzing
