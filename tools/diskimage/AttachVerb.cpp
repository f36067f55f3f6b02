#include "Arguments.h"
#include "Attachments.h"
#include "FolderLock.h"
#include "Fuse.h"
#include "Gocryptfs.h"
#include "Image.h"
#include "MountFolder.h"
#include "Passwords.h"
#include "PlistOutput.h"
#include "ToolError.h"
#include "Verbs.h"

#include <array>
#include <string>

namespace diskimage::verbs {
namespace {

void printAttachment(const AttachedImage& image) {
  tessarybase::PropertyList root = tessarybase::PropertyList::dictionary();
  root.set("system-entities", systemEntities(image));
  printPlist(root);
}

}  // namespace

// An image that is already attached stays as it is, and the attach succeeds. One whose mount
// lost its daemon is mounted afresh: the dead mount is cleared first, never lazily.
void attach(Arguments arguments) {
  static constexpr std::array kSyntax{value("PATH"), literal("-stdinpass"), literal("-nobrowse"),
                                      literal("-noautoopen"), literal("-plist")};
  const auto values = matchArguments("attach", arguments, kSyntax);
  const auto passwords = readPasswords(1);
  const Image image = Image::open(std::string(values[0]));
  const std::string name = mountName(image.path());

  const std::filesystem::path vaults = MountFolder::vaultsFolder();
  const FolderLock lock(vaults);
  if (const auto attached = findAttached(image.path())) {
    if (!fuse::isDisconnected(attached->mountPoint)) {
      printAttachment(*attached);
      return;
    }
    MountFolder::unmount(attached->mountPoint);
  }
  MountFolder folder = MountFolder::make(vaults, image.volumeName());
  gocryptfs::mount(image.store(), folder.mountPoint(), name, passwords[0]);
  folder.keep();
  const auto attached = findAttached(image.path());
  if (!attached) {
    fuse::unmount(folder.mountPoint());
    throw ToolError("the image was mounted but does not show in the mount table");
  }
  printAttachment(*attached);
}

}  // namespace diskimage::verbs
