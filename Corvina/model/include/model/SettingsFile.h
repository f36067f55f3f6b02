#pragma once

#include "model/Preferences.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace corvina {

// $XDG_DATA_HOME/Corvina/settings.json, with ~/.local/share when XDG_DATA_HOME is unset or not
// an absolute path.
std::filesystem::path defaultSettingsPath();

// Far beyond any real list of vaults and applications; a larger file is not read into memory.
inline constexpr std::size_t kMaximumSettingsBytes = std::size_t{4} << 20;

// The settings file as found at start-up.
struct SettingsLoad {
  enum Outcome { absent, loaded, damaged };

  Outcome outcome = absent;
  Preferences preferences;  // the defaults unless loaded
  std::string problem;      // what made it damaged, for the log
};

// Reads and decodes the whole file. Only a name that is not there at all is absent. Anything but
// a regular file of at most kMaximumSettingsBytes holding one complete settings record (a link
// that leads nowhere, a folder, a pipe, bad JSON, nesting deeper than the JSON bound, a key
// given twice, a missing key, a wrong type) is damaged. So is a folder another user could change
// (see lockcore::OwnFolder), with or without the file in it: nothing there is trusted.
SettingsLoad loadSettings(const std::filesystem::path& file);

}  // namespace corvina
