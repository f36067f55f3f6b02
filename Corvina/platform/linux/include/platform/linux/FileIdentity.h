#pragma once

#include <sys/types.h>

namespace corvina {

// Which file a path led to: the same device and inode mean the same file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace corvina
