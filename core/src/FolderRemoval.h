#pragma once

#include "TessaryBase/UniqueFd.h"

#include <string>

namespace lockcore::detail {

// Removes everything inside the open folder through descriptors: no entry is ever reached by a
// path from outside, no link is followed, and the folder's own filesystem is never left (a
// mount inside fails the removal with EXDEV before anything on it is touched). Throws
// std::system_error at the first entry that cannot be removed; what was not reached stays.
void removeContents(const tessarybase::UniqueFd& folder);

// Removes the entry `name` of parent, an empty folder, only while it still is the open folder.
void removeEmptyFolder(const tessarybase::UniqueFd& parent, const std::string& name,
                       const tessarybase::UniqueFd& folder);

}  // namespace lockcore::detail
