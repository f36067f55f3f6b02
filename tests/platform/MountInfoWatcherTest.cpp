// The mount table's change notification, with a real mount.
#include "platform/linux/MountInfoWatcher.h"

#include "TestApplication.h"
#include "fixtures/TemporaryFolder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>

namespace corvina {
namespace {

TEST(MountInfoWatcherTest, AnnouncesAMountAndAnUnmountAndNothingElse) {
  tessary::test::testApplication();
  // A mount table of this test's own, so that mounts other programs make stay out of it.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace of its own here (errno " << errno << ")";
  }
  const tessary::test::TemporaryFolder folder;
  MountInfoWatcher watcher;
  ASSERT_TRUE(watcher.watching());
  QSignalSpy changes(&watcher, &MountTableWatcher::changed);
  EXPECT_FALSE(changes.wait(200));  // a quiet table says nothing

  if (::mount("tessary-test", folder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount here (errno " << errno << ")";
  }
  EXPECT_TRUE(changes.wait(5000));
  changes.clear();
  EXPECT_FALSE(changes.wait(200));  // announced once, not on every poll after

  ASSERT_EQ(::umount2(folder.path().c_str(), 0), 0);
  EXPECT_TRUE(changes.wait(5000));
}

TEST(MountInfoWatcherTest, WithoutTheFileItWatchesNothing) {
  tessary::test::testApplication();
  const tessary::test::TemporaryFolder folder;
  const MountInfoWatcher watcher(folder / "missing");
  EXPECT_FALSE(watcher.watching());
}

}  // namespace
}  // namespace corvina
