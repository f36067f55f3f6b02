/*
 * Tests the three file helpers the password store relies on. createPrivateDirectories creates only
 * the missing folders, each with mode 0700. writeFileAtomically writes a private temporary file
 * and renames it over the target, leaving the folder as it was on any failure.
 * removeLeftoverTemporaries deletes what an interrupted write left behind. All three are expected
 * to refuse, with operation_not_permitted, to act in a folder another user can change. Several
 * tests use umask, inotify, a file size limit, a small tmpfs mount or a forked child to provoke
 * the situations they check.
 */
#include "LockCore/AtomicFile.h"

#include "FileFixtures.h"
#include "fixtures/OtherUser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <optional>
#include <system_error>
#include <thread>

namespace {

using lockcore::createPrivateDirectories;
using lockcore::removeLeftoverTemporaries;
using lockcore::writeFileAtomically;
using tessary::test::canGiveAway;
using tessary::test::FileSizeLimit;
using tessary::test::kOtherGroup;
using tessary::test::kOtherUser;
using tessary::test::makeFolder;
using tessary::test::permissionsOf;
using tessary::test::readBytes;
using tessary::test::ScopedUmask;
using tessary::test::snapshot;
using tessary::test::TemporaryFolder;
using namespace std::string_literals;
using tessary::test::writeBytes;
namespace fs = std::filesystem;

TEST(CreatePrivateDirectories, CreatesEveryMissingFolder0700WhateverTheUmask) {
  const TemporaryFolder root;
  // Umask 0 shows that the 0700 mode is set explicitly rather than left to the umask.
  const ScopedUmask openUmask(0);
  createPrivateDirectories(root.path() / "a" / "b" / "c");
  for (const fs::path& folder : {root.path() / "a", root.path() / "a/b", root.path() / "a/b/c"}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(permissionsOf(folder), 0700) << folder;
  }
}

TEST(CreatePrivateDirectories, LeavesExistingFoldersAsTheyAre) {
  const TemporaryFolder root;
  fs::create_directory(root.path() / "shared");
  fs::permissions(root.path() / "shared", static_cast<fs::perms>(0755));
  // Only the folders created get mode 0700. An existing parent keeps its 0755.
  createPrivateDirectories(root.path() / "shared" / "own");
  EXPECT_EQ(permissionsOf(root.path() / "shared"), 0755);
  EXPECT_EQ(permissionsOf(root.path() / "shared/own"), 0700);

  fs::permissions(root.path() / "shared/own", static_cast<fs::perms>(0750));
  // A second call on a folder that now exists does not tighten its 0750 back to 0700.
  createPrivateDirectories(root.path() / "shared" / "own");
  EXPECT_EQ(permissionsOf(root.path() / "shared/own"), 0750);
}

TEST(CreatePrivateDirectories, FailsWhereAFileStandsInTheWay) {
  const TemporaryFolder root;
  writeBytes(root.path() / "file", "x");
  // Both the file's own path and a path below it must fail with not_a_directory, and the file's
  // contents must survive.
  for (const fs::path& folder : {root.path() / "file", root.path() / "file" / "below"}) {
    try {
      createPrivateDirectories(folder);
      ADD_FAILURE() << "no error for " << folder;
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), std::errc::not_a_directory) << folder;
    }
  }
  EXPECT_EQ(readBytes(root.path() / "file"), "x");
}

// What another user sets up for the user's files to land in: a link or a folder of theirs,
// holding their own record and a leftover of the user's that their folder's owner could
// have put there, or the user's own folder left open to all.
TEST(AtomicFile, FoldersAnotherUserCanChangeAreNeitherWrittenNorCleanedUp) {
  if (!canGiveAway()) GTEST_SKIP() << "only root can give a folder to another user";
  const std::vector<std::pair<const char*, std::function<fs::path(const fs::path&)>>> folders{
      {"another user's, open to all",
       [](const fs::path& root) {
         makeFolder(root / "theirs", 0777, kOtherUser, kOtherGroup);
         return root / "theirs";
       }},
      {"a link to another user's",
       [](const fs::path& root) {
         makeFolder(root / "theirs", 0755, kOtherUser, kOtherGroup);
         fs::create_directory_symlink(root / "theirs", root / "Corvina");
         return root / "Corvina";
       }},
      {"the user's own, open to all",
       [](const fs::path& root) {
         makeFolder(root / "open", 0777);
         return root / "open";
       }},
  };
  // Each case gets its own TemporaryFolder, so nothing from one case is seen by the next.
  for (const auto& [name, prepare] : folders) {
    SCOPED_TRACE(name);
    const TemporaryFolder root;
    const fs::path folder = prepare(root.path());
    const fs::path target = folder / "app-password.json";
    writeBytes(target, "their record", 0644);
    // This name fits the temporary pattern, so removeLeftoverTemporaries would delete it in a
    // folder it accepted.
    writeBytes(folder / ".app-password.json.Ab12Cd", "partial");
    const auto before = snapshot(root.path());

    // Only a system_error with operation_not_permitted passes. Any other exception type escapes
    // and fails the test.
    const auto expectRefused = [](const char* operation, const std::function<void()>& action) {
      try {
        action();
        ADD_FAILURE() << operation << " went ahead";
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::operation_not_permitted) << operation << ": " << error.what();
      }
    };
    expectRefused("creating the folder", [&] { createPrivateDirectories(folder); });
    expectRefused("writing", [&] { writeFileAtomically(target, "the user's record"); });
    expectRefused("removing leftovers", [&] { removeLeftoverTemporaries(target); });
    EXPECT_EQ(snapshot(root.path()), before);
  }
}

class WriteFileAtomically : public testing::Test {
protected:
  // Runs a write that must fail, and checks the folder is exactly as it was: the old file
  // unchanged and no temporary file left behind.
  void expectFailedWriteChangesNothing(const fs::path& target, std::string_view bytes) {
    const auto before = snapshot(target.parent_path());
    EXPECT_THROW(writeFileAtomically(target, bytes), std::system_error);
    EXPECT_EQ(snapshot(target.parent_path()), before);
  }

  TemporaryFolder folder_;
  const fs::path target_ = folder_.path() / "app-password.json";
};

TEST_F(WriteFileAtomically, WritesTheExactBytesPrivatelyAndLeavesNothingElse) {
  const ScopedUmask openUmask(0);
  // The s suffix keeps the embedded NUL, which a plain C string would end at, and the 0xff byte
  // checks that no text conversion happens.
  const std::string bytes = "{\"a\":1}\n\0\xff binary"s;
  writeFileAtomically(target_, bytes);
  EXPECT_EQ(readBytes(target_), bytes);
  EXPECT_EQ(permissionsOf(target_), 0600);
  // Only the target is left in the folder: no temporary file remains.
  EXPECT_EQ(snapshot(folder_.path()).size(), 1u);

  // Empty contents are written like any other.
  writeFileAtomically(target_, "");
  EXPECT_EQ(readBytes(target_), "");
  EXPECT_EQ(snapshot(folder_.path()).size(), 1u);
}

TEST_F(WriteFileAtomically, ReplacesTheOldFileInsteadOfRewritingIt) {
  writeBytes(target_, "old contents", 0644);
  // A reader that opened the old file keeps seeing it whole: the new bytes go to a new file.
  const int reader = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  writeFileAtomically(target_, "new");
  EXPECT_EQ(readBytes(target_), "new");
  EXPECT_EQ(permissionsOf(target_), 0600);
  char seen[64] = {};
  // 12 is the length of "old contents", read whole through the descriptor opened before the write.
  EXPECT_EQ(::read(reader, seen, sizeof seen), 12);
  EXPECT_STREQ(seen, "old contents");
  ::close(reader);
}

// Watches the folder while a large write is under way and looks at the temporary file as soon
// as it appears, before any later chmod could hide a wider mode.
TEST_F(WriteFileAtomically, TemporaryFileIsPrivateFromItsCreation) {
  const ScopedUmask openUmask(0);
  // 16 MiB (16 << 20 bytes) makes the write last long enough for the temporary file to be caught
  // before its rename.
  const std::string payload(16 << 20, 'x');
  std::optional<mode_t> observed;
  // lstat can lose the race when the temporary has already been renamed away. It then fails,
  // nothing is recorded, and up to 20 attempts are made.
  for (int attempt = 0; attempt < 20 && !observed; ++attempt) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0) << std::strerror(errno);
    // IN_CREATE reports a new name in the folder, and a rename over an existing target does not
    // raise it, so the first event names the temporary file.
    ASSERT_GE(::inotify_add_watch(watch, folder_.path().c_str(), IN_CREATE), 0);
    std::thread writer([&] { writeFileAtomically(target_, payload); });

    alignas(inotify_event) char events[4096];
    const ssize_t length = ::read(watch, events, sizeof events);
    ASSERT_GT(length, 0);
    const auto* event = reinterpret_cast<const inotify_event*>(events);
    const fs::path temporary = folder_.path() / event->name;
    struct stat status {};
    // Masking with 07777 keeps the permission bits together with the set-id and sticky bits, and
    // drops the file type.
    if (::lstat(temporary.c_str(), &status) == 0) observed = status.st_mode & 07777;

    writer.join();
    ::close(watch);
    // Makes sure the created file was a temporary and not the target itself.
    EXPECT_NE(temporary, target_);
  }
  ASSERT_TRUE(observed) << "the temporary file was never seen";
  EXPECT_EQ(*observed, 0600);
  EXPECT_EQ(permissionsOf(target_), 0600);
}

TEST_F(WriteFileAtomically, WriteCutShortKeepsTheOldFile) {
  writeBytes(target_, "old contents", 0600);
  const FileSizeLimit limit(4096);
  // A 64 KiB write (65536 bytes) runs past the 4096-byte limit partway through.
  expectFailedWriteChangesNothing(target_, std::string(64 << 10, 'n'));
}

// A real full disk: a tiny tmpfs, which needs the privilege to mount.
TEST_F(WriteFileAtomically, FullDiskKeepsTheOldFile) {
  const fs::path mountPoint = folder_.path() / "small";
  fs::create_directory(mountPoint);
  // The 64 KiB tmpfs cannot hold the 1 MiB write below, so the disk genuinely fills.
  if (::mount("tessary-test", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "); the file size limit test covers a write cut short";
  }
  // Created only after a successful mount. The lazy detach runs on every exit from the test,
  // including failed assertions, and before the fixture's folder is removed.
  struct Unmount {
    fs::path path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint};

  const fs::path target = mountPoint / "app-password.json";
  writeBytes(target, "old contents", 0600);
  expectFailedWriteChangesNothing(target, std::string(1 << 20, 'n'));
}

TEST_F(WriteFileAtomically, FailedRenameLeavesNoTemporaryFile) {
  // target_ is a non-empty folder, so the rename onto it fails after the temporary file is
  // complete, and the snapshot must show that temporary gone.
  fs::create_directory(target_);
  writeBytes(target_ / "inside", "kept");
  expectFailedWriteChangesNothing(target_, "new");
}

TEST_F(WriteFileAtomically, MissingFolderIsAnError) {
  EXPECT_THROW(writeFileAtomically(folder_.path() / "missing" / "file.json", "x"), std::system_error);
  // A failed write into a missing folder must create nothing, not even that folder.
  EXPECT_TRUE(snapshot(folder_.path()).empty());
}

TEST(RemoveLeftoverTemporaries, RemovesOnlyOurOwnRegularFilesOfTheTemporaryPattern) {
  const TemporaryFolder root;
  const fs::path folder = root.path() / "Corvina";
  fs::create_directory(folder);
  const fs::path target = folder / "settings.json";
  writeBytes(target, "{}");
  // What a killed write leaves behind.
  for (const char* name : {".settings.json.Ab12Cd", ".settings.json.zzzzzz", ".settings.json.000000"}) {
    writeBytes(folder / name, "partial");
  }
  // Everything else stays, even when it looks close.
  const fs::path outside = root.path() / "outside.json";
  writeBytes(outside, "kept");
  // These near misses are all kept: five or seven characters, a hyphen, no leading dot, an extra
  // suffix, or another file's name.
  for (const char* name : {".settings.json.Ab12C", ".settings.json.Ab12Cde", ".settings.json.Ab-2Cd",
                           "settings.json.Ab12Cd", ".settings.json.Ab12Cd.bak", ".other.json.Ab12Cd"}) {
    writeBytes(folder / name, "kept");
  }
  // Entries that match the pattern but are not regular files are kept: a folder, links to a file
  // and to nowhere, and a FIFO.
  fs::create_directory(folder / ".settings.json.Folder");
  writeBytes(folder / ".settings.json.Folder" / "inside", "kept");
  fs::create_symlink(outside, folder / ".settings.json.LinkTo");
  fs::create_symlink("missing", folder / ".settings.json.Nowhere");
  ASSERT_EQ(::mkfifo((folder / ".settings.json.FifoIn").c_str(), 0600), 0);
  if (::geteuid() == 0) {  // only root can give a file away
    writeBytes(folder / ".settings.json.Others", "another user's");
    // A matching file owned by another user is kept, because only the user's own files are
    // removed.
    ASSERT_EQ(::chown((folder / ".settings.json.Others").c_str(), 65534, 65534), 0);
  }

  const auto before = snapshot(root.path());
  const std::vector<std::string> removed = removeLeftoverTemporaries(target);

  // The returned names are bare file names, compared as sets so their order does not matter.
  EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
            (std::set<std::string>{".settings.json.Ab12Cd", ".settings.json.zzzzzz", ".settings.json.000000"}));
  auto expected = before;
  // Snapshot keys are paths relative to root, hence the folder prefix.
  for (const std::string& name : removed) expected.erase("Corvina/" + name);
  EXPECT_EQ(snapshot(root.path()), expected);
}

TEST(RemoveLeftoverTemporaries, AMissingFolderHasNothingToRemove) {
  const TemporaryFolder root;
  EXPECT_TRUE(removeLeftoverTemporaries(root.path() / "absent" / "settings.json").empty());
  writeBytes(root.path() / "file", "x");
  // Whether the folder is absent or a file stands in its place, the result is an empty list and no
  // exception.
  EXPECT_TRUE(removeLeftoverTemporaries(root.path() / "file" / "settings.json").empty());
}

TEST(RemoveLeftoverTemporaries, AWriteCutShortLeavesWhatTheNextStartRemoves) {
  const TemporaryFolder root;
  const fs::path target = root.path() / "app-password.json";
  writeBytes(target, "old");
  // A write that dies between creating its temporary file and renaming it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The 11 bytes of "new content" exceed the 2-byte limit, so the write dies after the temporary
    // file exists.
    const FileSizeLimit limit(2);
    ::signal(SIGXFSZ, SIG_DFL);  // the kernel now ends the writer as it would a killed process
    writeFileAtomically(target, "new content");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Killed by the signal, the child never cleaned up, so the folder holds the target and one
  // temporary: two entries.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 2);

  // Exactly the one leftover is removed, and the old contents survive.
  EXPECT_EQ(removeLeftoverTemporaries(target).size(), 1U);
  EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(readBytes(target), "old");
}

}  // namespace
