#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace tessarybase {

// Whether another user can rename or remove the folder's entries, and so swap what one of them
// names: the folder's owner, unless that is the user or root, and whoever its group or other
// write bit lets in. In a sticky folder only an entry's owner and the folder's can, so an entry
// the user owns is safe there.
bool othersCanChangeEntries(const struct stat& folder, uid_t entryOwner);

}  // namespace tessarybase
