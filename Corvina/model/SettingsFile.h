#pragma once

#include "model/Preferences.h"

#include <filesystem>

namespace corvina {

// $XDG_DATA_HOME/Corvina/settings.json, with ~/.local/share when XDG_DATA_HOME is unset or not
// an absolute path.
std::filesystem::path defaultSettingsPath();

// The settings file as found at start-up.
struct SettingsLoad {
  enum Outcome { absent, loaded, damaged };

  Outcome outcome = absent;
  Preferences preferences;  // the defaults unless loaded
};

// Reads and decodes the whole file. Anything but a readable regular file holding a complete
// settings record (a folder, a pipe, bad JSON, a missing key, a wrong type) is damaged.
SettingsLoad loadSettings(const std::filesystem::path& file);

}  // namespace corvina
