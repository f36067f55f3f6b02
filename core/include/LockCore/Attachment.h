#pragma once

#include <string>
#include <vector>

namespace lockcore {

// One attached disk image: its canonical path, its device nodes (never empty; the first one is
// the one to detach) and the mount points of its volumes (possibly none).
struct Attachment {
  std::string imagePath;
  std::vector<std::string> devices;
  std::vector<std::string> mountPoints;

  friend bool operator==(const Attachment&, const Attachment&) = default;
};

}  // namespace lockcore
