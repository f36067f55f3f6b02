/*
 * Holds the launch command of each restricted entry paired with its identifier, rebuilt whole by
 * assign and searched by executable alone or with its arguments.
 */
#include "RestrictedCommands.h"

#include <algorithm>

namespace corvina {

void RestrictedCommands::assign(const QList<ApplicationEntry>& entries) {
  commands_.clear();
  for (const ApplicationEntry& entry : entries) {
    if (auto command = LaunchCommand::fromDesktopFile(entry.path)) {
      commands_.emplace_back(std::move(*command), entry.identifier);
    }
  }
}

bool RestrictedCommands::runs(std::string_view executable) const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [&](const auto& command) { return command.first.program == executable; });
}

std::optional<QString> RestrictedCommands::match(std::string_view executable,
                                                 std::span<const std::string> arguments) const {
  // Commands are tried in the order assign received their entries, so the earliest match wins.
  for (const auto& [command, identifier] : commands_) {
    if (command.matches(executable, arguments)) return identifier;
  }
  return std::nullopt;
}

}  // namespace corvina
