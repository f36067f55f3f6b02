/*
 * Tells whether anyone but the effective user or root could rename or remove the folder's entry
 * owned by entryOwner.
 */
#include "TessaryBase/SharedFolder.h"

#include <unistd.h>

namespace tessarybase {

bool othersCanChangeEntries(const struct stat& folder, uid_t entryOwner) {
  const uid_t user = ::geteuid();
  if (folder.st_uid != user && folder.st_uid != 0) return true;
  if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return false;
  // With the sticky bit, only an entry owned by the user is protected from other writers.
  return (folder.st_mode & S_ISVTX) == 0 || entryOwner != user;
}

}  // namespace tessarybase
