#pragma once

#include "fixtures/MountTable.h"
#include "fixtures/TemporaryFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test {

// A private folder tree for one test. HOME points at root/home while it lives. When it goes,
// every mount below the root is undone (FUSE mounts with fusermount3 -u) whatever the test left
// behind, and the tree is removed.
class Sandbox {
public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Canonical, so that paths built from it are the tool's canonical image paths.
  const std::filesystem::path& root() const noexcept { return folder_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path vaults() const { return home() / "Vaults"; }

  // The mounts below the root, in mount-table order.
  std::vector<MountEntry> mounts() const;

  // Mounts a tmpfs of the given size on a new folder below the root; nullopt when this machine
  // does not allow it.
  std::optional<std::filesystem::path> mountSmallDisk(const std::string& name, std::size_t bytes) const;

private:
  TemporaryFolder folder_{"tessary-diskimage"};
  std::optional<std::string> previousHome_;
};

// True when FUSE can be used here; the caller skips with `fuseMissingReason()` otherwise.
bool hasFuse();
const char* fuseMissingReason();

}  // namespace tessary::test
