#pragma once

#include "LaunchCommand.h"

#include "platform/ApplicationEntry.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvina {

// The launch commands of the restricted applications, which name a process that neither its
// systemd unit nor its launch environment identifies (an application started from a terminal).
class RestrictedCommands {
public:
  // Reads each entry's desktop file; an entry that cannot be read is left out.
  void assign(const QList<ApplicationEntry>& entries);

  bool empty() const noexcept { return commands_.empty(); }

  // Whether some restricted command runs this program, so its arguments are worth reading.
  bool runs(std::string_view executable) const;

  // The identifier of the first restricted entry whose command this process runs.
  std::optional<QString> match(std::string_view executable, std::span<const std::string> arguments) const;

private:
  std::vector<std::pair<LaunchCommand, QString>> commands_;
};

}  // namespace corvina
