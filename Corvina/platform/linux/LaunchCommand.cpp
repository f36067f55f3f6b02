/*
 * Turns a desktop entry's Exec line into a LaunchCommand and tests processes against it.
 * fromDesktopFile has GIO read the entry and GLib split its command line into words. fromWords
 * looks past an env prefix, resolves the program to a canonical path and keeps the words that are
 * neither options nor field codes. matches then compares a process's executable and looks for
 * those words in order.
 */
#include "LaunchCommand.h"

#include "GLibPointers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace corvina {

namespace {

std::optional<std::string> resolveProgram(const std::string& name) {
  const GCharPtr found(g_find_program_in_path(name.c_str()));
  if (!found) return std::nullopt;
  std::error_code error;
  // Resolving symlinks makes the program compare equal to what /proc/PID/exe shows when the PATH
  // entry is only a link to the real file.
  const auto canonical = std::filesystem::canonical(found.get(), error);
  if (error) return std::nullopt;
  return canonical.string();
}

bool isAssignment(const std::string& word) {
  const auto equals = word.find('=');
  // NAME=VALUE counts, while "=x" or "--opt=x" does not, so the env walk stops at the first option
  // or program word.
  return equals != std::string::npos && equals > 0 && !word.starts_with('-');
}

}  // namespace

std::optional<LaunchCommand> LaunchCommand::fromWords(std::span<const std::string> words) {
  auto word = words.begin();
  if (word != words.end() && std::filesystem::path(*word).filename() == "env") {
    ++word;
    while (word != words.end() && isAssignment(*word)) ++word;
  }
  // An env option such as "-i", or nothing left after the assignments, gives no command.
  if (word == words.end() || word->starts_with('-')) return std::nullopt;

  auto program = resolveProgram(*word);
  if (!program) return std::nullopt;
  LaunchCommand command{std::move(*program), {}};
  for (++word; word != words.end(); ++word) {
    if (!word->starts_with('-') && word->find('%') == std::string::npos) command.fixedWords.push_back(*word);
  }
  return command;
}

std::optional<LaunchCommand> LaunchCommand::fromDesktopFile(const QString& path) {
  const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.toUtf8().constData()));
  if (!info) return std::nullopt;
  const char* commandLine = g_app_info_get_commandline(G_APP_INFO(info.get()));
  if (commandLine == nullptr) return std::nullopt;

  gchar** parsed = nullptr;
  if (!g_shell_parse_argv(commandLine, nullptr, &parsed, nullptr)) return std::nullopt;
  const GStrvPtr argv(parsed);
  std::vector<std::string> words;
  for (gchar** word = argv.get(); *word != nullptr; ++word) words.emplace_back(*word);
  return fromWords(words);
}

bool LaunchCommand::matches(std::string_view executable, std::span<const std::string> arguments) const {
  if (executable != program || arguments.empty()) return false;
  // Skips argv[0], and each fixed word must come after the previous match: fixed
  // {"/usr/share/foo/foo.py"} matches {"python3", "-u", "/usr/share/foo/foo.py"}.
  auto argument = arguments.begin() + 1;
  for (const std::string& fixed : fixedWords) {
    argument = std::find(argument, arguments.end(), fixed);
    if (argument == arguments.end()) return false;
    ++argument;
  }
  return true;
}

}  // namespace corvina
