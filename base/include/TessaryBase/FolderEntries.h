#pragma once

#include <string>
#include <vector>

namespace tessarybase {

// The names in the open folder, "." and ".." left out. They are read through a descriptor of
// their own, so the folder's descriptor keeps its position and several threads may read one
// folder at once. Throws std::system_error when the folder cannot be read.
std::vector<std::string> folderEntryNames(int folder);

}  // namespace tessarybase
