#pragma once

#include "TessaryBase/UniqueFd.h"

#include <string>
#include <vector>

namespace corvina {

// Tells whether some program files may have been run since it was last asked: running a
// program opens its file, and inotify reports each open. A file replaced or moved is watched
// again at its path. When a file cannot be watched, it answers yes every time.
class ProgramRunWatch {
public:
  explicit ProgramRunWatch(std::vector<std::string> files = {});

  // Whether one of the files was opened, replaced or moved since the previous call (or since
  // the watch began); reads what inotify queued, without blocking.
  bool takeRuns();

private:
  bool watchAll() const;
  static void logUnwatched();

  std::vector<std::string> files_;
  tessarybase::UniqueFd inotify_;
  bool watching_ = false;
};

}  // namespace corvina
