/*
 * Turns a launch command line into a LaunchCommand that describes how a launched process will
 * look: a flatpak ID, a snap name, or a resolved program with its script paths and fixed
 * arguments. fromDesktopFile reads a desktop entry and prefers its X-Flatpak and
 * X-SnapInstanceName keys. Otherwise it splits Exec, or TryExec when Exec is empty, with shell
 * quoting and hands the words to fromWords. fromWords strips launch wrappers with
 * lookThroughWrappers, recognises flatpak and snap launchers, and otherwise finds the program on
 * PATH, following a script's interpreter line. passesFixedWords then tests a running process's
 * arguments against the result.
 */
#include "platform/linux/LaunchCommand.h"

#include "platform/linux/DesktopEntryFile.h"
#include "platform/linux/GLibPointers.h"
#include "platform/linux/Interpreter.h"
#include "platform/linux/LaunchWrappers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace corvina {

namespace {

// Snap launchers live under this folder, so "/snap/bin/app.tool" gives the snap name "app" through
// snapNameOf.
constexpr std::string_view kSnapBin = "/snap/bin/";

// Only the last path component is kept: "/usr/bin/flatpak" gives "flatpak", and a bare "flatpak"
// stays as it is.
std::string fileName(std::string_view word) { return std::filesystem::path(word).filename().string(); }

// A word that is the same at every launch: no option, no field code (%f, %U, ...).
bool isFixed(const std::string& word) { return !word.starts_with('-') && word.find('%') == std::string::npos; }

// Keeps the fixed words in their order, e.g. {"--new-window", "%U", "main.py"} gives {"main.py"}.
std::vector<std::string> fixedWordsOf(std::span<const std::string> words) {
  std::vector<std::string> fixed;
  std::copy_if(words.begin(), words.end(), std::back_inserter(fixed), isFixed);
  return fixed;
}

// "flatpak run [OPTIONS] ID ..." and "snap run [OPTIONS] NAME[.APP] ...": the word after the
// options of "run".
std::optional<std::string> runOperand(std::span<const std::string> words) {
  // Needs the launcher, "run" and at least one more word, e.g. {"flatpak", "run",
  // "--branch=stable", "org.x.App", "%U"} gives "org.x.App".
  if (words.size() < 3 || words[1] != "run") return std::nullopt;
  const auto operand = std::find_if(words.begin() + 2, words.end(), [](const std::string& word) {
    return !word.starts_with('-') && word.find('%') == std::string::npos;
  });
  if (operand == words.end()) return std::nullopt;
  return *operand;
}

// Cuts at the first dot: "app.tool" gives "app", and a word with no dot is kept whole because find
// returns npos.
std::string snapNameOf(std::string_view command) { return std::string(command.substr(0, command.find('.'))); }

LaunchCommand flatpak(std::string id) {
  LaunchCommand command;
  command.flatpakId = std::move(id);
  return command;
}

LaunchCommand snap(std::string name) {
  LaunchCommand command;
  command.snapName = std::move(name);
  return command;
}

// The result is the canonical path with symlinks resolved, while found receives the path as GLib
// located it; found is set even when canonicalisation then fails.
std::optional<std::string> programFile(const std::string& word, std::string& found) {
  const GCharPtr located(g_find_program_in_path(word.c_str()));
  if (!located) return std::nullopt;
  found = located.get();
  std::error_code error;
  const auto canonical = std::filesystem::canonical(found, error);
  if (error) return std::nullopt;
  return canonical.string();
}

// A key that is missing or has an empty value both give nullopt; the GLib error is discarded.
std::optional<std::string> keyString(GKeyFile* file, const char* key) {
  const GCharPtr value(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
  if (!value || *value == '\0') return std::nullopt;
  return std::string(value.get());
}

// Splits by shell quoting rules without expanding anything; a line GLib cannot parse, such as one
// with an unbalanced quote, gives nullopt.
std::optional<std::vector<std::string>> commandWords(const std::string& commandLine) {
  gchar** parsed = nullptr;
  if (!g_shell_parse_argv(commandLine.c_str(), nullptr, &parsed, nullptr)) return std::nullopt;
  const GStrvPtr argv(parsed);
  std::vector<std::string> words;
  for (gchar** word = argv.get(); *word != nullptr; ++word) words.emplace_back(*word);
  return words;
}

}  // namespace

// Checks run in order: flatpak run, a /snap/bin launcher, snap run, then a program on PATH. A
// "flatpak" command with no run operand falls through to the PATH lookup.
std::optional<LaunchCommand> LaunchCommand::fromWords(std::span<const std::string> exec) {
  const std::vector<std::string> words = lookThroughWrappers(exec);
  // A leading option means no program word is left once the wrappers have been stripped.
  if (words.empty() || words.front().starts_with('-')) return std::nullopt;
  const std::string name = fileName(words.front());
  if (name == "flatpak") {
    if (auto id = runOperand(words)) return flatpak(std::move(*id));
  }
  // Tested on the full word rather than the file name, so only launchers under /snap/bin count.
  if (words.front().starts_with(kSnapBin)) {
    return snap(snapNameOf(std::string_view(words.front()).substr(kSnapBin.size())));
  }
  if (name == "snap") {
    if (auto command = runOperand(words)) return snap(snapNameOf(*command));
  }

  std::string found;
  auto program = programFile(words.front(), found);
  if (!program) return std::nullopt;
  LaunchCommand command;
  // Words after the program; the wrappers' own words are already gone.
  const std::span<const std::string> arguments = std::span(words).subspan(1);
  // For a script with an interpreter line, the process runs the interpreter as its program and
  // carries the script path among its arguments.
  if (auto shebang = shebangOf(*program)) {
    // The kernel runs the interpreter with the script's path as it was started.
    std::string interpreterFound;
    auto interpreter = programFile(shebang->front(), interpreterFound);
    if (!interpreter) return std::nullopt;
    // With "env" plus a further word, the last word of the interpreter line is looked up on PATH
    // in place of env.
    if (fileName(*interpreter) == "env" && shebang->size() > 1) {
      // "#!/usr/bin/env python3": env finds the interpreter on PATH.
      interpreter = programFile(shebang->back(), interpreterFound);
      if (!interpreter) return std::nullopt;
    }
    command.program = std::move(*interpreter);
    command.programName = StartName::of(interpreterFound, command.program);
    // Holds the script path as started and, when different, its canonical target, so
    // passesFixedWords can match either form.
    command.script = {found};
    if (*program != found) command.script.push_back(*program);
    command.interpreter = true;
  } else {
    command.program = std::move(*program);
    command.programName = StartName::of(found, command.program);
    // No script here; isInterpreter decides from the program itself.
    command.interpreter = isInterpreter(command.program);
  }
  command.fixedWords = fixedWordsOf(arguments);
  return command;
}

// X-Flatpak takes precedence over X-SnapInstanceName, and both take precedence over the command
// line.
std::optional<LaunchCommand> LaunchCommand::fromDesktopFile(const QString& path) {
  const GKeyFilePtr file = loadDesktopEntry(path);
  if (!file) return std::nullopt;
  if (auto id = keyString(file.get(), "X-Flatpak")) return flatpak(std::move(*id));
  if (auto name = keyString(file.get(), "X-SnapInstanceName")) return snap(std::move(*name));
  auto commandLine = keyString(file.get(), G_KEY_FILE_DESKTOP_KEY_EXEC);
  if (!commandLine) commandLine = keyString(file.get(), G_KEY_FILE_DESKTOP_KEY_TRY_EXEC);
  if (!commandLine) return std::nullopt;
  const auto words = commandWords(*commandLine);
  if (!words) return std::nullopt;
  return fromWords(*words);
}

// arguments is a full argument vector, and its first word is skipped. When script is set, a word
// equal to one of its forms must come first; every fixed word must then follow in order, with
// other words allowed between them. Example: script {"/usr/bin/tool"}, fixedWords {"serve"}, and
// {"python3", "/usr/bin/tool", "--port", "8", "serve"} passes. Empty arguments fail.
bool LaunchCommand::passesFixedWords(std::span<const std::string> arguments) const {
  if (arguments.empty()) return false;
  auto argument = arguments.begin() + 1;
  if (!script.empty()) {
    argument = std::find_if(argument, arguments.end(), [this](const std::string& word) {
      return std::find(script.begin(), script.end(), word) != script.end();
    });
    if (argument == arguments.end()) return false;
    ++argument;
  }
  for (const std::string& fixed : fixedWords) {
    argument = std::find(argument, arguments.end(), fixed);
    if (argument == arguments.end()) return false;
    ++argument;
  }
  return true;
}

}  // namespace corvina
