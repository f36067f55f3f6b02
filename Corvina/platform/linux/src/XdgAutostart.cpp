#include "platform/linux/XdgAutostart.h"

#include "LockCore/AtomicFile.h"
#include "TessaryBase/HomeFolder.h"
#include "TessaryBase/SystemError.h"
#include "TessaryBase/UniqueFd.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace corvina {

namespace {

bool isPlainArgument(const std::string& argument) {
  return !argument.empty() && std::ranges::all_of(argument, [](char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') ||
           std::string_view("/._+-").find(character) != std::string_view::npos;
  });
}

// One argument of an Exec key: quoted where it holds anything but the plainest characters.
// Inside quotes, ", `, $ and \ take a backslash; then the key's own string escaping doubles every
// backslash. A % would have to be written %%, which GLib's launcher does not undo before it looks
// for the program, so such a path is refused like a line break.
std::string execArgument(const std::string& argument) {
  if (argument.find_first_of("\n\r\t%") != std::string::npos || argument.find('\0') != std::string::npos) {
    throw std::invalid_argument("the program's path cannot be written into an autostart entry");
  }
  std::string quoted;
  if (isPlainArgument(argument)) {
    quoted = argument;
  } else {
    quoted = "\"";
    for (const char character : argument) {
      if (std::string_view("\"`$\\").find(character) != std::string_view::npos) quoted += '\\';
      quoted += character;
    }
    quoted += '"';
  }
  std::string escaped;
  for (const char character : quoted) {
    if (character == '\\') escaped += '\\';
    escaped += character;
  }
  return escaped;
}

std::filesystem::path configHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  return tessarybase::homeFolder().value_or("/") / ".config";
}

}  // namespace

XdgAutostart::XdgAutostart(std::filesystem::path folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

XdgAutostart XdgAutostart::forThisProgram() {
  return XdgAutostart(configHome() / "autostart", QCoreApplication::applicationFilePath().toStdString());
}

std::string XdgAutostart::entryText() const {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tessary\n"
         "Icon=org.tessary.Tessary\n"
         "Exec=" +
         execArgument(program_) + " " + kBackgroundOption +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

void XdgAutostart::setEnabled(bool enabled) {
  if (enabled) {
    const std::string text = entryText();  // a path no entry can hold fails before any change
    lockcore::createPrivateDirectories(folder_);
    // Renamed into place: whatever was there is replaced, never written through.
    lockcore::writeFileAtomically(entryFile(), text);
    return;
  }
  const tessarybase::UniqueFd folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    if (errno == ENOENT) return;
    tessarybase::throwErrno(errno, "cannot open the autostart folder");
  }
  // Without AT_REMOVEDIR a folder in the entry's place stays; a link goes, not what it names.
  if (::unlinkat(folder.get(), kEntryName, 0) != 0 && errno != ENOENT) {
    tessarybase::throwErrno(errno, "cannot remove the autostart entry");
  }
}

}  // namespace corvina
