/*
 * Checks that OwnFolder opens a folder only when no other user can change it, over a table of
 * cases. Each case builds a folder in a fresh temporary root with a chosen mode, owner, group,
 * access list or link, and returns the path to open. An accepted case must yield a descriptor for
 * the folder that path resolves to. A refused case must throw a system_error with
 * operation_not_permitted whose text names the path and the reason. Cases that need a folder given
 * to another user are skipped when the process cannot do that, and the test reports itself skipped
 * once all cases are done.
 */
#include "LockCore/OwnFolder.h"

#include "FileFixtures.h"
#include "fixtures/OtherUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

namespace {

using lockcore::OwnFolder;
using tessary::test::canGiveAway;
using tessary::test::kOtherGroup;
using tessary::test::kOtherUser;
using tessary::test::makeFolder;
using tessary::test::TemporaryFolder;
namespace fs = std::filesystem;

// An access control list as the kernel stores it (posix_acl_xattr_entry): the usual entries
// plus write for the other user.
bool letOtherUserWrite(const fs::path& folder) {
  // One entry as the attribute lays it out: a 16-bit tag, 16-bit permission bits and a 32-bit id,
  // 8 bytes with no padding.
  struct Entry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
  };
  // Entries that name no particular user or group carry an id with all bits set.
  constexpr std::uint32_t kAnyone = ~0U;
  struct {
    std::uint32_t version = 2;
    std::array<Entry, 5> entries{{{0x01, 7, kAnyone},  // owner
                                  {0x02, 7, kOtherUser},
                                  {0x04, 7, kAnyone},    // owning group
                                  {0x10, 7, kAnyone},    // mask
                                  {0x20, 0, kAnyone}}};  // others
  } list;
  // Writes the raw struct as the attribute value; sizeof list is 4 + 5 × 8 = 44 bytes. On failure
  // it returns false with errno set, and the caller throws with that errno.
  return ::setxattr(folder.c_str(), "system.posix_acl_access", &list, sizeof list, 0) == 0;
}

// The folder under test, "f" in the root.
fs::path folder(const fs::path& root, mode_t mode, uid_t owner = ::geteuid(), gid_t group = ::getegid()) {
  // makeFolder applies the mode, owner and group. The path is returned so that cases can wrap it,
  // as linkTo does.
  makeFolder(root / "f", mode, owner, group);
  return root / "f";
}

fs::path linkTo(const fs::path& target) {
  // The link sits beside its target in the same temporary root, under the fixed name "link".
  fs::path link = target.parent_path() / "link";
  fs::create_directory_symlink(target, link);
  return link;
}

// The descriptor's inode is what identifies the folder OwnFolder actually opened.
ino_t inodeOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw std::system_error(errno, std::generic_category(), "fstat");
  return status.st_ino;
}

struct Case {
  const char* name;
  // Sets the folder up in the root and returns the path to open.
  std::function<fs::path(const fs::path& root)> prepare;
  // A null refusal marks a case that must be accepted.
  const char* refusal;  // what the refusal names; none when the folder is the user's own
  // Set on cases that give the folder to another user or group.
  bool needsRoot = false;
};

TEST(OwnFolder, AcceptsOnlyAFolderNoOtherUserCanChange) {
  const std::vector<Case> cases{
      {"private", [](const fs::path& root) { return folder(root, 0700); }, nullptr},
      {"readable by all, as desktops make ~/.config", [](const fs::path& root) { return folder(root, 0755); }, nullptr},
      {"writable by the user's own group (a user-private group)",
       [](const fs::path& root) { return folder(root, 0775); }, nullptr},
      {"link to a private folder", [](const fs::path& root) { return linkTo(folder(root, 0700)); }, nullptr},
      {"writable by every user", [](const fs::path& root) { return folder(root, 0777); }, "writable by every user"},
      {"open to all but sticky, as /tmp", [](const fs::path& root) { return folder(root, 01777); },
       "writable by every user"},
      {"another user's", [](const fs::path& root) { return folder(root, 0700, kOtherUser, kOtherGroup); },
       "owned by uid 4321", true},
      {"writable by another group", [](const fs::path& root) { return folder(root, 0770, ::geteuid(), kOtherGroup); },
       "writable by group 4321", true},
      {"the user's own group, with an access list letting another user write",
       [](const fs::path& root) {
         fs::path path = folder(root, 0770);
         if (!letOtherUserWrite(path)) throw std::system_error(errno, std::generic_category(), "setxattr");
         return path;
       },
       "access control list"},
      {"link to another user's open folder",
       [](const fs::path& root) { return linkTo(folder(root, 0777, kOtherUser, kOtherGroup)); }, "owned by uid 4321",
       true},
  };
  // Records that at least one case was skipped, so the whole test can be reported as skipped once
  // the loop ends.
  bool skipped = false;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Cases needing root are skipped one at a time, so the others still run.
    if (row.needsRoot && !canGiveAway()) {
      skipped = true;
      continue;
    }
    // A new root for each case, so the fixed names "f" and "link" never collide between cases.
    const TemporaryFolder root;
    const fs::path path = row.prepare(root.path());
    if (row.refusal == nullptr) {
      const OwnFolder opened(path);
      struct stat named {};
      // stat follows links, so for a link case this is the target's inode, which the opened
      // descriptor must match.
      ASSERT_EQ(::stat(path.c_str(), &named), 0);
      EXPECT_EQ(inodeOf(opened.fd()), named.st_ino);  // the folder the path leads to
      continue;
    }
    try {
      const OwnFolder opened(path);
      ADD_FAILURE() << "accepted";
    } catch (const std::system_error& error) {
      // Every refusal must use operation_not_permitted and name the path as given plus the reason:
      // 0777 and the sticky 01777 both give "writable by every user".
      EXPECT_EQ(error.code(), std::errc::operation_not_permitted);
      const std::string message = error.what();
      EXPECT_NE(message.find(path.native()), std::string::npos) << message;
      EXPECT_NE(message.find(row.refusal), std::string::npos) << message;
    }
  }
  // Reported after the loop, so a skip still leaves the assertions of every case that did run in
  // force.
  if (skipped) GTEST_SKIP() << "only root can give a folder to another user";
}

}  // namespace
