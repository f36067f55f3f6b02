#pragma once

#include "TessaryBase/UniqueFd.h"

#include <string>

namespace lockcore::detail {

// A folder opened by its resolved path, with the folder that holds it.
struct OpenedFolder {
  tessarybase::UniqueFd parent;  // O_PATH: for looking at and changing its entries only
  std::string name;              // the folder's name in its parent
  tessarybase::UniqueFd folder;  // open for reading its entries
};

// Resolves the path once, links followed, then opens each component of the result in turn
// without following a link: a link put in place after the resolution fails the open instead of
// leading elsewhere. Throws VaultError::invalidInput when nothing is at the path, the root
// itself, and std::system_error when a component cannot be opened or the last one is no folder.
OpenedFolder openResolved(const std::string& path);

}  // namespace lockcore::detail
