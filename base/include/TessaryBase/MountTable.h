#pragma once

#include "TessaryBase/MountPoint.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessarybase {

// One line of /proc/self/mountinfo, its escapes decoded.
struct Mount {
  int id = 0;
  MountPoint mountPoint;
  std::string type;
  std::string source;
  std::string superOptions;  // the filesystem's own options, comma-separated

  friend bool operator==(const Mount&, const Mount&) = default;
};

// The mounts of a mount table in its order (a mount comes after the one it sits on). Fields are
// separated by single spaces, so an empty field (a source given as "") stays in its place; the
// kernel's octal escapes (\040 space, \011 tab, \012 line feed, \134 backslash) are decoded.
// Lines that are not whole are left out.
std::vector<Mount> parseMountTable(std::string_view table);

// The mounts of this process's mount namespace, read afresh on every call. Throws
// std::system_error when the table cannot be read, or is larger than 16 MiB.
std::vector<Mount> readMountTable();

}  // namespace tessarybase
