#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// What a desktop entry's Exec line runs, in a form that recognises the processes it starts: the
// program file (found on PATH, symlinks resolved, as /proc/PID/exe shows it) and the words every
// launch passes that are neither options nor field codes. Those words matter for entries whose
// program is an interpreter or a shell ("sh -c ...", "python3 /usr/share/foo/foo.py"): without
// them every shell or script of the user would pass for the application.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> fixedWords;

  // From the words of an Exec line, already unquoted. A leading "env NAME=VALUE ..." is looked
  // through. None when no program file can be found.
  static std::optional<LaunchCommand> fromWords(std::span<const std::string> words);

  // From the Exec line of a desktop file; none when the file cannot be read as an application.
  static std::optional<LaunchCommand> fromDesktopFile(const QString& path);

  // Whether a process with this executable and argument vector (argv[0] first) runs this command:
  // the same program, and the fixed words among its arguments, in order.
  bool matches(std::string_view executable, std::span<const std::string> arguments) const;
};

}  // namespace corvina
