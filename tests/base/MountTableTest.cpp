/*
 * Checks parseMountTable against lines in the kernel's mountinfo layout. It keeps the mount id and
 * mount point, plus the file system type, source and super options that follow the "-" separator,
 * undoing octal escapes. A line that cannot be read yields no entry and leaves the others in table
 * order. readMountTable is checked on the running process's real table.
 */
#include "TessaryBase/MountTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tessarybase::Mount;
using tessarybase::MountPoint;
using tessarybase::parseMountTable;

struct LineCase {
  const char* name;
  std::string line;
  std::vector<Mount> expected;
};

// The kernel's own forms: a space, tab, line feed or backslash in a name is an octal escape, and
// an empty field sits between two single spaces.
TEST(MountTable, ReadsEachFieldAsTheKernelWritesIt) {
  // Each case expects either one Mount for a readable line or an empty list for one that must be
  // skipped; in the plain case the per-mount options "rw,relatime" are dropped and the last field,
  // "rw,discard", is kept.
  const LineCase cases[] = {
      {"plain",
       "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n",
       {Mount{27, MountPoint("/"), "ext4", "/dev/vda", "rw,discard"}}},
      {"optional fields",
       "40 27 253:2 / /home rw shared:30 master:2 - xfs /dev/mapper/home rw\n",
       {Mount{40, MountPoint("/home"), "xfs", "/dev/mapper/home", "rw"}}},
      {"every escape",
       "52 27 8:17 / /media/a\\040b\\011c\\012d\\134e rw - vfat /dev/sdb1 rw\n",
       {Mount{52, MountPoint("/media/a b\tc\nd\\e"), "vfat", "/dev/sdb1", "rw"}}},
      {"an escape past a byte is none",
       "53 27 8:17 / /media/\\400 rw - vfat /dev/sdb1 rw\n",
       {Mount{53, MountPoint("/media/\\400"), "vfat", "/dev/sdb1", "rw"}}},
      {"an empty source",
       "60 27 0:50 / /mnt/scratch rw - tmpfs  rw,size=1024k\n",
       {Mount{60, MountPoint("/mnt/scratch"), "tmpfs", "", "rw,size=1024k"}}},
      {"an escaped marker in a source",
       "61 27 0:51 / /home/ana/Vaults/A rw - fuse.gocryptfs tessary-image:/a\\040b rw,user_id=1000\n",
       {Mount{61, MountPoint("/home/ana/Vaults/A"), "fuse.gocryptfs", "tessary-image:/a b", "rw,user_id=1000"}}},
      {"no separator", "27 1 254:0 / / rw,relatime ext4 /dev/vda rw\n", {}},
      {"cut short", "27 1 254:0 / / rw - ext4 /dev/vda\n", {}},
      {"no number", "x 1 254:0 / / rw - ext4 /dev/vda rw\n", {}},
      {"garbage", "garbage line\n", {}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(parseMountTable(c.line), c.expected) << c.name;
}

TEST(MountTable, KeepsTheTablesOrderAndSkipsOnlyBrokenLines) {
  // The last line has no trailing newline and the blank line yields nothing; both must still be
  // handled.
  const std::vector<Mount> mounts = parseMountTable(
      "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "broken\n"
      "\n"
      "28 27 0:5 / /proc rw - proc proc rw");
  ASSERT_EQ(mounts.size(), 2U);
  EXPECT_EQ(mounts[0].mountPoint, MountPoint("/"));
  EXPECT_EQ(mounts[1].mountPoint, MountPoint("/proc"));
}

TEST(MountTable, ReadsThisProcesssTable) {
  // The real table varies by machine, so the only check is that the root mount appears.
  const std::vector<Mount> mounts = tessarybase::readMountTable();
  EXPECT_TRUE(std::ranges::any_of(mounts, [](const Mount& mount) { return mount.mountPoint == MountPoint("/"); }));
}

}  // namespace
