/*
 * Finds the settings file under the XDG data folder and loads it as one of three outcomes. A
 * missing file, or a file standing where the folder should be, means no settings. A read error or
 * undecodable content is reported as damaged, along with the problem.
 */
#include "model/SettingsFile.h"

#include "LockCore/Json.h"
#include "LockCore/OwnFolder.h"
#include "TessaryBase/HomeFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace corvina {

std::filesystem::path defaultSettingsPath() {
  std::filesystem::path dataHome;
  // Only an absolute XDG_DATA_HOME is used. A relative value such as "data", or an empty one,
  // falls back to the home folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    dataHome = xdg;
  } else {
    // With no home folder known, the path falls back to "/.local/share".
    dataHome = tessarybase::homeFolder().value_or("/") / ".local" / "share";
  }
  return dataHome / "Corvina" / "settings.json";
}

SettingsLoad loadSettings(const std::filesystem::path& file) {
  const auto damaged = [](std::string problem) {
    return SettingsLoad{.outcome = SettingsLoad::damaged, .preferences = {}, .problem = std::move(problem)};
  };
  std::optional<std::string> content;
  try {
    content = lockcore::readFileInOwnFolder(file, kMaximumSettingsBytes);
  } catch (const std::system_error& error) {
    // A file where the storage folder should be: there are no settings, and a save reports it.
    if (error.code() == std::errc::not_a_directory) return SettingsLoad{};
    return damaged(std::string("cannot be read: ") + error.what());
  }
  // No content is returned for a file that does not exist, which counts as the no-settings case.
  if (!content) return SettingsLoad{};
  try {
    return SettingsLoad{.outcome = SettingsLoad::loaded,
                        .preferences = preferencesFromJson(lockcore::parseJson(*content)),
                        .problem = {}};
  } catch (const std::exception& error) {  // a DecodingError, or worse: either way unreadable
    return damaged(std::string("holds no settings record: ") + error.what());
  }
}

}  // namespace corvina
