#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace corvina {

// One running application of the user's session. The start time tells a process apart from a
// later one that reuses its pid.
struct RunningApplication {
  pid_t pid = 0;
  std::uint64_t startTime = 0;              // /proc/PID/stat field 22, in clock ticks
  std::optional<QString> bundleIdentifier;  // the desktop file ID; absent when not identified

  friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

}  // namespace corvina

Q_DECLARE_METATYPE(corvina::RunningApplication)
