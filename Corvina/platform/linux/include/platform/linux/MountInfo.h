#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvina {

// One line of /proc/self/mountinfo, the fields the security probe reads.
struct MountEntry {
  std::string mountPoint;
  std::string fileSystem;
  std::string source;

  friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The mount that holds the absolute path: the one with the longest mount point containing it,
// the later of equal ones (a later mount hides an earlier one at the same place). The kernel's
// octal escapes (\040 for a space) are decoded.
std::optional<MountEntry> mountHolding(std::string_view mountInfo, std::string_view path);

}  // namespace corvina
