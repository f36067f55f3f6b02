#pragma once

#include <QString>

#include <optional>

namespace corvina {

// The restricted entries one process shows it belongs to, on its own, by the strength of what it
// shows. Where it stands in the process tree decides between them (see ProcessRecord).
struct ProcessMatch {
  // Started by a launch of this entry (the launch mark names this process and the entry), or
  // running in the entry's sandbox.
  std::optional<QString> launched;
  // Runs this entry's program inside a unit named for the entry, but shows nothing more: the
  // entry's when it is the unit's first process.
  std::optional<QString> scoped;
  // Runs this entry's program under the entry's name with the entry's fixed words (an
  // interpreter's entry needs some), or was launched from an entry the launch does not name.
  std::optional<QString> program;

  friend bool operator==(const ProcessMatch&, const ProcessMatch&) = default;
};

}  // namespace corvina
