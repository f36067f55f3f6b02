#pragma once

#include <string>
#include <vector>

namespace diskimage {

// One line of /proc/self/mountinfo, its escapes (a space is written \040) decoded.
struct Mount {
  int id = 0;
  std::string mountPoint;
  std::string type;
  std::string source;
  std::string superOptions;  // the filesystem's own options, comma-separated
};

// The mounts of this process's mount namespace, read afresh on every call.
std::vector<Mount> readMountTable();

}  // namespace diskimage
