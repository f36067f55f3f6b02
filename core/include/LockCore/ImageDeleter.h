#pragma once

#include "LockCore/VaultService.h"
#include "TessaryBase/ImagePath.h"

namespace lockcore {

// Deletes a vault's image, and only what it checked. The path is resolved once; the image
// folder is opened without following a link, the tool checks that very folder (through the
// descriptor's /proc path, never by name), and it is removed through its descriptor: a link
// swapped in meanwhile leads nowhere. A vault registered through a link loses the image the
// link leads to and then the link, once that leads nowhere.
class ImageDeleter {
public:
  explicit ImageDeleter(VaultService service) : service_(std::move(service)) {}

  // Locks the image first when it is attached. Refuses, deleting nothing, when nothing is at
  // path (invalidInput); when another user can change the folder holding the image, or the
  // link it was registered through (sharedFolder; a sticky folder is fine for the user's own
  // entry); when the tool does not report an encrypted image; and when it is still attached
  // (stillAttached). Errors of the tool and of the file system are passed on; a removal that
  // failed halfway leaves the rest of the image where it was.
  void erase(const tessarybase::ImagePath& path) const;

private:
  VaultService service_;
};

}  // namespace lockcore
