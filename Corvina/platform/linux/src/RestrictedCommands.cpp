#include "platform/linux/RestrictedCommands.h"

#include "logging/Logging.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace corvina {

namespace {

// Flatpak's own programs inside a sandbox: setting it up is not the application.
constexpr std::array<std::string_view, 2> kSandboxPrograms{"bwrap", "xdg-dbus-proxy"};

bool inFlatpak(const LaunchCommand& command, const ProcessFacts& process) {
  const std::string name = std::filesystem::path(process.executable).filename().string();
  return command.flatpakId && process.flatpakId == command.flatpakId &&
         std::find(kSandboxPrograms.begin(), kSandboxPrograms.end(), name) == kSandboxPrograms.end();
}

// A snap's own files are below /snap/NAME/ (an instance "name_key" sees its files as /snap/name/).
bool inSnap(const LaunchCommand& command, const ProcessFacts& process) {
  if (!command.snapName || process.scope.snapName != command.snapName) return false;
  const std::string& instance = *command.snapName;
  const std::string name = instance.substr(0, instance.find('_'));
  return process.executable.starts_with("/snap/" + name + "/") ||
         process.executable.starts_with("/snap/" + instance + "/");
}

void setOnce(std::optional<QString>& slot, const QString& identifier) {
  if (!slot) slot = identifier;
}

}  // namespace

RestrictedCommands RestrictedCommands::fromEntries(const QList<ApplicationEntry>& entries) {
  RestrictedCommands commands;
  for (const ApplicationEntry& entry : entries) {
    if (auto command = LaunchCommand::fromDesktopFile(entry.path)) {
      commands.add(std::move(*command), entry.identifier);
    } else {
      qCWarning(tessaryPlatform) << "cannot tell the processes of" << entry.identifier << "from its entry"
                                 << entry.path;
    }
  }
  return commands;
}

void RestrictedCommands::add(LaunchCommand command, QString identifier) {
  commands_.emplace_back(std::move(command), std::move(identifier));
}

bool RestrictedCommands::runs(std::string_view executable) const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [&](const auto& command) { return command.first.program == executable; });
}

bool RestrictedCommands::hasFlatpak() const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [](const auto& command) { return command.first.flatpakId.has_value(); });
}

bool RestrictedCommands::hasSandboxed() const {
  return std::any_of(commands_.begin(), commands_.end(), [](const auto& command) { return command.first.sandboxed(); });
}

std::vector<std::string> RestrictedCommands::programFiles() const {
  std::vector<std::string> files;
  for (const auto& [command, identifier] : commands_) {
    if (!command.program.empty()) files.push_back(command.program);
  }
  return files;
}

ProcessMatch RestrictedCommands::match(const ProcessFacts& process) const {
  ProcessMatch match;
  for (const auto& [command, identifier] : commands_) {
    if (command.sandboxed()) {
      if (inFlatpak(command, process) || inSnap(command, process)) setOnce(match.launched, identifier);
      continue;
    }
    // A wrapper script that ended by running another program is still the launched process.
    if (process.isLaunchedProcess() && process.launchedFrom == identifier) setOnce(match.launched, identifier);
    if (!command.runsFile(process.executable)) continue;
    // Evidence of a launch through the entry stands in for the name the program was started
    // under, and for an interpreter it is the only thing that tells its entry's use apart.
    const bool passesFixedWords = command.passesFixedWords(process.arguments);
    const bool anonymousLaunch = process.isLaunchedProcess() && !process.launchedFrom;  // gio launch
    const bool underItsName = process.startedAs.runs(command.programName);
    const bool namedByItsProgram = underItsName && (!command.interpreter || command.hasFixedWords());
    if (passesFixedWords && (namedByItsProgram || anonymousLaunch)) {
      setOnce(match.program, identifier);
    } else if (process.scope.desktopId == identifier) {
      setOnce(match.scoped, identifier);
    }
  }
  return match;
}

}  // namespace corvina
