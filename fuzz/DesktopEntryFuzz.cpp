// A desktop entry, read for the command its Exec line (or TryExec, or sandbox keys) runs.

#include "FuzzInput.h"
#include "platform/linux/LaunchCommand.h"

#include <QString>

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path entry = fuzzing::scratchFolder() / "fuzz.desktop";
  fuzzing::writeFile(entry, fuzzing::text(data, size));
  (void)corvina::LaunchCommand::fromDesktopFile(QString::fromStdString(entry.string()));
  return 0;
}
