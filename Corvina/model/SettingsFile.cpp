#include "model/SettingsFile.h"

#include "LockCore/Json.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

// Owns one open descriptor.
class FileDescriptor {
public:
  explicit FileDescriptor(int descriptor) noexcept : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const noexcept { return descriptor_; }

private:
  int descriptor_;
};

// The whole content of a regular file; none when it cannot be read. Opened without blocking, so
// a pipe or device put in the file's place cannot hang the start-up.
std::optional<std::string> readRegularFile(const std::filesystem::path& file) {
  const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (descriptor.get() < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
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
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    // A path we cannot even look at is not an absent file.
    return SettingsLoad{.outcome = error ? SettingsLoad::damaged : SettingsLoad::absent, .preferences = {}};
  }
  const std::optional<std::string> content = readRegularFile(file);
  if (!content) return SettingsLoad{.outcome = SettingsLoad::damaged, .preferences = {}};
  try {
    return SettingsLoad{.outcome = SettingsLoad::loaded,
                        .preferences = preferencesFromJson(lockcore::parseJson(*content))};
  } catch (const std::exception&) {  // a DecodingError, or worse: either way unreadable
    return SettingsLoad{.outcome = SettingsLoad::damaged, .preferences = {}};
  }
}

}  // namespace corvina
