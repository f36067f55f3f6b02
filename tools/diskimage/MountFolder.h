#pragma once

#include "TessaryBase/MountPoint.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace diskimage {

// The folder an attached volume appears in: ~/Vaults/VOLUME NAME, mode 0700. Removed again when
// destroyed unless kept, so a failed attach leaves no folder behind.
class MountFolder {
public:
  // ~/Vaults, made with mode 0700 when missing. Home is HOME when that is an absolute path, else
  // the user's home folder from the password database.
  static std::filesystem::path vaultsFolder();

  // Makes the folder for the volume in `parent` under the first free name: "NAME", "NAME 2",
  // "NAME 3", ... The name is one safe folder name whatever the volume name holds: "/" and
  // control characters become "_", and so does a leading dot (no hidden folder, no "." or "..")
  // and any byte that is not UTF-8; it is cut between characters to fit the folder's name limit.
  // An empty folder of the user's left over from a crash counts as free. The caller holds a
  // FolderLock on parent.
  static MountFolder make(const std::filesystem::path& parent, std::string_view volumeName);

  // Unmounts the volume at the folder, then removes the folder once it is empty, so that
  // nothing can be saved there unencrypted by mistake. Something saved in it beneath the mount
  // keeps it. Throws ToolError when the unmount fails; the caller holds a FolderLock on its parent.
  static void unmount(const tessarybase::MountPoint& mountPoint);

  ~MountFolder();
  MountFolder(MountFolder&& other) noexcept : path_(std::move(other.path_)), kept_(std::exchange(other.kept_, true)) {}
  MountFolder& operator=(MountFolder&&) = delete;
  MountFolder(const MountFolder&) = delete;
  MountFolder& operator=(const MountFolder&) = delete;

  // The folder, where the volume is to be mounted.
  tessarybase::MountPoint mountPoint() const { return tessarybase::MountPoint(path_.native()); }
  void keep() noexcept { kept_ = true; }

private:
  explicit MountFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace diskimage
