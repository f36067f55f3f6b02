#include "model/SettingsFile.h"

#include "LockCore/Json.h"
#include "LockCore/RegularFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace corvina {
namespace {

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

}  // namespace

std::filesystem::path defaultSettingsPath() {
  std::filesystem::path dataHome;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    dataHome = xdg;
  } else {
    dataHome = homeFolder() / ".local" / "share";
  }
  return dataHome / "Corvina" / "settings.json";
}

SettingsLoad loadSettings(const std::filesystem::path& file) {
  const auto damaged = [](std::string problem) {
    return SettingsLoad{.outcome = SettingsLoad::damaged, .preferences = {}, .problem = std::move(problem)};
  };
  std::optional<std::string> content;
  try {
    content = lockcore::readRegularFileIfPresent(file, kMaximumSettingsBytes);
  } catch (const std::system_error& error) {
    // A file where the storage folder should be: there are no settings, and a save reports it.
    if (error.code() == std::errc::not_a_directory) return SettingsLoad{};
    return damaged(std::string("cannot be read: ") + error.what());
  }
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
