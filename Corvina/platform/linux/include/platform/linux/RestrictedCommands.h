#pragma once

#include "platform/linux/LaunchCommand.h"
#include "platform/linux/ProcessFacts.h"
#include "platform/linux/ProcessMatch.h"

#include "platform/ApplicationEntry.h"

#include <QList>
#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvina {

// The launch commands of the restricted applications, and which of them a process shows.
class RestrictedCommands {
public:
  RestrictedCommands() = default;

  // Reads each entry's desktop file; an entry that cannot be read is left out. Reads files:
  // call off the main thread.
  static RestrictedCommands fromEntries(const QList<ApplicationEntry>& entries);

  void add(LaunchCommand command, QString identifier);

  bool empty() const noexcept { return commands_.empty(); }

  // Whether some command runs this program file, so the process's arguments are worth reading.
  bool runs(std::string_view executable) const;

  // Whether some command is a flatpak, so the sandbox of each process is worth reading.
  bool hasFlatpak() const;

  // Whether some command is a flatpak or a snap, whose processes are known by their sandbox
  // whatever program they run.
  bool hasSandboxed() const;

  // The program files the commands run outside a sandbox.
  std::vector<std::string> programFiles() const;

  ProcessMatch match(const ProcessFacts& process) const;

private:
  std::vector<std::pair<LaunchCommand, QString>> commands_;
};

}  // namespace corvina
