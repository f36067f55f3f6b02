#pragma once

#include "platform/linux/StartName.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// What a desktop entry's Exec line runs, in a form that recognises the processes it starts.
//
// Most entries run a program file under a name (found on PATH, wrappers looked through). When
// that program is an interpreter, or Exec names a script, the program alone says nothing about
// the application: the words every launch passes (the script's path, "-m module", a shell's
// script) or evidence of a launch through the entry must say it. Flatpak and snap entries run
// their application in a sandbox and are known by its name, never by the program that sets it up.
struct LaunchCommand {
  std::string program;                  // the program file as /proc/PID/exe names it; empty when sandboxed
  StartName programName;                // the names Exec reaches the program by
  std::vector<std::string> script;      // when Exec names a script: the spellings of its path
  std::vector<std::string> fixedWords;  // arguments every launch passes, neither options nor field codes
  bool interpreter = false;
  std::optional<std::string> flatpakId;
  std::optional<std::string> snapName;

  // From the words of an Exec line, already unquoted. None when nothing recognisable runs.
  static std::optional<LaunchCommand> fromWords(std::span<const std::string> words);

  // From a desktop file (its X-Flatpak or X-SnapInstanceName key, else Exec, else TryExec);
  // none when it cannot be read as an application.
  static std::optional<LaunchCommand> fromDesktopFile(const QString& path);

  bool sandboxed() const noexcept { return flatpakId.has_value() || snapName.has_value(); }

  // The process runs this program file (under whichever name).
  bool runsFile(std::string_view executable) const noexcept { return !program.empty() && executable == program; }

  // Its arguments (argv[0] first) hold the script and the fixed words, in order.
  bool passesFixedWords(std::span<const std::string> arguments) const;

  // Whether the fixed words alone tell this command's processes apart from other uses of the
  // program.
  bool hasFixedWords() const noexcept { return !script.empty() || !fixedWords.empty(); }
};

}  // namespace corvina
