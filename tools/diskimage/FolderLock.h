#pragma once

#include "TessaryBase/UniqueFd.h"

#include <filesystem>

namespace diskimage {

// An exclusive flock(2) on a folder, held until destroyed. Attaching and detaching hold it on
// the folder of the mount points, so that two runs of the tool never pick the same mount folder
// or mount one image twice.
class FolderLock {
public:
  // Waits for the lock. Throws ToolError when the folder cannot be opened.
  explicit FolderLock(const std::filesystem::path& folder);

private:
  tessarybase::UniqueFd fd_;
};

}  // namespace diskimage
