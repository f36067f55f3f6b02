#pragma once

#include "platform/LoginStart.h"

#include <filesystem>
#include <string>

namespace corvina {

// Start at login through an XDG autostart entry: a desktop entry in the autostart folder that
// starts the program in the tray only. The entry is written atomically and removed through its
// folder; a link, FIFO or anything else found in its place is replaced or removed, never followed.
class XdgAutostart final : public LoginStart {
public:
  // The entry's name in the folder.
  static constexpr const char* kEntryName = "org.tessary.Tessary.desktop";
  // The option that starts the program without its window.
  static constexpr const char* kBackgroundOption = "--background";

  // program: the absolute path the entry starts.
  XdgAutostart(std::filesystem::path folder, std::string program);

  // $XDG_CONFIG_HOME/autostart (~/.config/autostart by default), starting this executable.
  static XdgAutostart forThisProgram();

  // Throws std::system_error, or std::invalid_argument for a program path no entry can hold.
  void setEnabled(bool enabled) override;

  std::filesystem::path entryFile() const { return folder_ / kEntryName; }
  // What the entry holds.
  std::string entryText() const;

private:
  std::filesystem::path folder_;
  std::string program_;
};

}  // namespace corvina
