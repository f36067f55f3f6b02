// Faults a vault must survive without losing a file or a password: a vault in use, a daemon
// that died, a full disk, a missing gocryptfs, and prying eyes on the process table.

#include "DiskImageTest.h"
#include "Processes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tessary::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using namespace std::chrono_literals;

// The password every vault here is made with, unless a test names its own.
constexpr const char* kPassword = "Correct-Horse-41";

// An open file descriptor, closed when dropped.
class OpenFile {
public:
  // O_CLOEXEC keeps the descriptor out of tool runs spawned meanwhile, so only this process holds
  // the file open. fd_ is negative when open failed, and tests check that through get().
  OpenFile(const std::filesystem::path& file, int flags) : fd_(open(file.c_str(), flags | O_CLOEXEC, 0600)) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const noexcept { return fd_; }
  // close may be called early; setting fd_ to -1 stops the destructor from closing the same number
  // again.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_;
};

// Fixture with one vault created and attached. device_ is the device name the tool's listing
// reports for it, and tests pass it to detach.
class AttachedVault : public MountingTest {
protected:
  void SetUp() override {
    MountingTest::SetUp();
    // When the base setup skipped the test, no vault is made.
    if (IsSkipped()) return;
    ASSERT_EQ(create(path_, "Vault", kPassword).status, 0);
    const ToolRun run = attach(path_, kPassword);
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto image = listedImage(path_);
    ASSERT_TRUE(image);
    device_ = image->device;
  }

  const std::string& path() const { return path_; }
  const std::string& device() const { return device_; }
  // The mount folder, named after the volume name Vault passed to create.
  std::filesystem::path folder() const { return sandbox().vaults() / "Vault"; }

private:
  std::string path_ = imagePath("Vault.sparsebundle");
  std::string device_;
};

TEST_F(AttachedVault, DetachFailsWhileAFileIsOpenAndLosesNothing) {
  writeFile(folder() / "report.txt", "first part;");
  OpenFile writing(folder() / "report.txt", O_WRONLY | O_APPEND);
  ASSERT_GE(writing.get(), 0);

  const ToolRun refused = detach(device());

  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(isOneLine(refused.errors)) << refused.errors;
  ASSERT_TRUE(listedImage(path()));
  const std::string more = "second part";
  // The descriptor kept open across the refused detach must still take the whole second write.
  ASSERT_EQ(write(writing.get(), more.data(), more.size()), static_cast<ssize_t>(more.size()));
  writing.close();
  ASSERT_EQ(detach(device()).status, 0);
  ASSERT_EQ(attach(path(), kPassword).status, 0);
  // The expected text is both writes joined, showing nothing was lost or written twice across the
  // detach and reattach.
  EXPECT_EQ(readFile(folder() / "report.txt"), "first part;second part");
}

TEST_F(AttachedVault, DetachFailsWhileAProcessWorksInside) {
  std::filesystem::create_directory(folder() / "project");
  writeFile(folder() / "project" / "main.c", "int main() {}");
  {
    // Kept in an inner scope so its destructor kills the sleep before the second detach, which
    // must then succeed.
    const ProcessWorkingIn shell(folder() / "project");

    const ToolRun refused = detach(device());

    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(isOneLine(refused.errors)) << refused.errors;
    EXPECT_TRUE(listedImage(path()));
    EXPECT_EQ(readFile(folder() / "project" / "main.c"), "int main() {}");
  }
  EXPECT_EQ(detach(device()).status, 0);
  EXPECT_FALSE(listedImage(path()));
}

TEST_F(AttachedVault, AMountWhoseDaemonDiedStaysListedUntilDetached) {
  writeFile(folder() / "saved.txt", "saved before the crash");
  // The daemon is found by the image's data folder, which appears among its arguments.
  const auto daemon = gocryptfsDaemon(std::filesystem::path(path()) / "data");
  ASSERT_TRUE(daemon) << "no gocryptfs daemon serves the image";

  // With the daemon gone, a dead FUSE mount remains at the vault folder.
  killAndWait(*daemon);

  const auto listedAfterCrash = listedImage(path());
  ASSERT_TRUE(listedAfterCrash) << "a dead mount dropped out of the listing";
  EXPECT_EQ(listedAfterCrash->device, device());
  const ToolRun detached = detach(device());
  EXPECT_EQ(detached.status, 0) << detached.errors;
  EXPECT_FALSE(listedImage(path()));
  EXPECT_TRUE(sandbox().mounts().empty());
  // symlink_status checks the folder entry itself without following it, so the vault folder must
  // be removed, not merely empty.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder())));
  ASSERT_EQ(attach(path(), kPassword).status, 0);
  EXPECT_EQ(readFile(folder() / "saved.txt"), "saved before the crash");
}

TEST_F(AttachedVault, AttachingAfterTheDaemonDiedMountsTheImageAfresh) {
  writeFile(folder() / "saved.txt", "saved before the crash");
  const auto daemon = gocryptfsDaemon(std::filesystem::path(path()) / "data");
  ASSERT_TRUE(daemon) << "no gocryptfs daemon serves the image";
  killAndWait(*daemon);

  const ToolRun attached = attach(path(), kPassword);

  ASSERT_EQ(attached.status, 0) << attached.errors;
  EXPECT_EQ(readFile(folder() / "saved.txt"), "saved before the crash");
  const auto mounts = sandbox().mounts();
  ASSERT_EQ(mounts.size(), 1U) << "the dead mount stays beside the new one";
  const auto image = listedImage(path());
  ASSERT_TRUE(image);
  // The listed device is built from the mount-table id of the single remaining mount, so the
  // listing must point at the new mount, not the dead one.
  EXPECT_EQ(image->device, "/dev/disk" + std::to_string(mounts.front().id));
  EXPECT_EQ(image->mountPoint, folder().string());
}

TEST_F(AttachedVault, AWrongPasswordAfterTheDaemonDiedLeavesNoMount) {
  const auto daemon = gocryptfsDaemon(std::filesystem::path(path()) / "data");
  ASSERT_TRUE(daemon) << "no gocryptfs daemon serves the image";
  killAndWait(*daemon);

  // A refused attach over a dead mount must still clear it, leaving no mount; the right password
  // must then attach.
  const ToolRun refused = attach(path(), "Wrong-Horse-14");

  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(isOneLine(refused.errors)) << refused.errors;
  EXPECT_TRUE(sandbox().mounts().empty());
  EXPECT_FALSE(listedImage(path()));
  const ToolRun attached = attach(path(), kPassword);
  EXPECT_EQ(attached.status, 0) << attached.errors;
}

TEST_F(AttachedVault, ADetachWithoutFusermountFailsAndTheVaultStays) {
  // PATH names only root/empty, so no program can be found by name. The tool must name fusermount3
  // in a one-line error and leave the vault attached.
  const ToolRun run = runTool({"detach", device()}, {}, {{"PATH", (sandbox().root() / "empty").string()}});

  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.errors, HasSubstr("fusermount3"));
  EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  EXPECT_TRUE(listedImage(path()));
}

// True while a process waits for a flock on the folder: /proc/locks lists the waiters after "->".
bool aRunWaitsForTheLockOf(const std::filesystem::path& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return false;
  // The inode is matched as ":<inode> ", the form it takes at the end of the major:minor:inode
  // field in /proc/locks. The trailing space keeps inode 12 from matching 123.
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

TEST_F(AttachedVault, ADetachThatWaitedForTheLockLeavesWhatWasMountedMeanwhile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can mount another filesystem at the vault's folder";
  // Another run of the tool holds the lock of the vaults folder.
  const OpenFile vaults(sandbox().vaults(), O_RDONLY | O_DIRECTORY);
  // Holding the exclusive flock on the vaults folder here makes the detach queue behind it.
  ASSERT_EQ(flock(vaults.get(), LOCK_EX), 0);
  ToolRun waited;
  // The detach runs on its own thread because it blocks until the lock is released below.
  std::thread detaching([&] { waited = detach(device()); });
  // Polls every 10 ms for up to 10 s until /proc/locks shows the detach waiting.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!aRunWaitsForTheLockOf(sandbox().vaults()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  // The result is kept rather than asserted here, so the lock is released and the thread joined
  // before any assertion can return.
  const bool waiting = aRunWaitsForTheLockOf(sandbox().vaults());

  // Meanwhile the vault goes and something else takes its folder.
  const bool replaced = runProgram("/usr/bin/fusermount3", {"-u", folder().string()}).status == 0 &&
                        sandbox().mountSmallDisk("home/Vaults/Vault", 1 << 20).has_value();
  // The lock is released only after the vault was swapped for a 1 MiB tmpfs (1 << 20 bytes). The
  // waiting detach therefore finds a folder that no longer holds its image.
  flock(vaults.get(), LOCK_UN);
  detaching.join();

  ASSERT_TRUE(waiting) << "the detach never waited for the lock";
  ASSERT_TRUE(replaced);
  EXPECT_NE(waited.status, 0);
  // The detach must report that no image is attached and leave the tmpfs as the only mount at the
  // vault folder.
  EXPECT_THAT(waited.errors, HasSubstr("no image is attached"));
  const auto mounts = sandbox().mounts();
  ASSERT_EQ(mounts.size(), 1U) << "the detach unmounted what it was not asked for";
  EXPECT_EQ(mounts.front().mountPoint, folder().string());
  EXPECT_EQ(mounts.front().type, "tmpfs");
}

using MissingGocryptfs = DiskImageTest;

TEST_F(MissingGocryptfs, EveryVerbThatNeedsItFailsAndLeavesNothing) {
  // With PATH emptied, create, attach and chpass must each fail with a one-line error naming
  // gocryptfs, and none may leave an image, a mount or a vault folder.
  const std::map<std::string, std::string> noPrograms{{"PATH", (sandbox().root() / "empty").string()}};
  const std::string path = imagePath("Vault.sparsebundle");

  const ToolRun created = runTool({"create", "-size", "1g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Vault",
                                   "-encryption", "AES-256", "-stdinpass", path},
                                  passwordInput(kPassword), noPrograms);

  EXPECT_NE(created.status, 0);
  EXPECT_THAT(created.errors, HasSubstr("gocryptfs"));
  EXPECT_TRUE(isOneLine(created.errors)) << created.errors;
  EXPECT_FALSE(std::filesystem::exists(path));
  // The image for the remaining verbs is made with the normal PATH.
  ASSERT_EQ(create(path, "Vault", kPassword).status, 0);
  // chpass reads the old password and then the new one from stdin, so the two inputs are joined in
  // that order.
  for (const ToolRun& run : {runTool({"attach", path, "-stdinpass", "-nobrowse", "-noautoopen", "-plist"},
                                     passwordInput(kPassword), noPrograms),
                             runTool({"chpass", path, "-oldstdinpass", "-newstdinpass"},
                                     passwordInput(kPassword) + passwordInput("New-1"), noPrograms)}) {
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.errors, HasSubstr("gocryptfs"));
    EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  }
  EXPECT_TRUE(sandbox().mounts().empty());
  EXPECT_TRUE(std::filesystem::is_empty(sandbox().vaults()));
}

// Watches every process's arguments and environment while a tool run goes on.
class ProcessWatch {
public:
  // The scanning thread starts at construction and scans back to back until stop.
  explicit ProcessWatch(std::vector<std::string> secrets) : secrets_(std::move(secrets)) {
    thread_ = std::thread([this] {
      while (!stop_) scanOnce();
    });
  }
  ~ProcessWatch() { stop(); }
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  void stop() {
    // stop_ is atomic because the thread reads it. leaks_ and sawTool_ are read only after join,
    // which orders the thread's writes before those reads.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void scanOnce() {
    for (const ProcessView& process : processes()) {
      // sawTool_ shows that the watch ran while a tool run was alive; a watch that never saw one
      // could also have missed a leak.
      if (process.commandLine.find("tessary-diskimage") != std::string::npos) sawTool_ = true;
      for (const std::string& secret : secrets_) {
        if (process.commandLine.find(secret) != std::string::npos ||
            process.environment.find(secret) != std::string::npos) {
          // A process is recorded once for each secret it shows, so the same command line may
          // appear more than once.
          leaks_.push_back(process.commandLine);
        }
      }
    }
  }
  const std::vector<std::string>& leaks() const { return leaks_; }
  bool sawTool() const { return sawTool_; }

private:
  std::vector<std::string> secrets_;
  std::vector<std::string> leaks_;
  bool sawTool_ = false;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// Every file below the folder that holds the bytes.
std::vector<std::filesystem::path> filesHolding(const std::filesystem::path& folder, const std::string& bytes) {
  std::vector<std::filesystem::path> found;
  // Each regular file is read in full and searched; folders and other entries are skipped.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && readFile(entry.path()).find(bytes) != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

using OtherUsers = MountingTest;

// FUSE keeps other users out of a mount, so another user's vault is none of this user's business,
// even when it is the same image.
TEST_F(OtherUsers, AnotherUsersVaultIsNeitherListedNorDetached) {
  struct stat fuse {};
  // Other users can mount only when /dev/fuse grants others exactly read and write, without
  // execute; any other mode skips the test.
  if (stat("/dev/fuse", &fuse) != 0 || (fuse.st_mode & S_IRWXO) != (S_IROTH | S_IWOTH)) {
    GTEST_SKIP() << "/dev/fuse is for root alone here, so no other user can mount a vault";
  }
  if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing, so no other user can be run";
  constexpr uid_t kNobody = 65534;
  const std::filesystem::path other = sandbox().root() / "other";
  std::filesystem::create_directories(other / "home");
  // Mode 0711 lets the other user pass through the sandbox root to its own folder without listing
  // the root.
  ASSERT_EQ(chmod(sandbox().root().c_str(), 0711), 0);
  // The other user gets both its folder and its home, so its tool runs can write the image and its
  // own state there.
  for (const auto& folder : {other, other / "home"}) ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
  const std::map<std::string, std::string> otherHome{{"HOME", (other / "home").string()}};
  const auto asNobody = [&](std::vector<std::string> arguments, const std::string& input) {
    // setpriv sets real and effective uid and gid to 65534 and drops supplementary groups, then
    // runs the tool with the other user's HOME.
    arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", toolPath()});
    return runProgram("/usr/bin/setpriv", arguments, input, otherHome);
  };
  const std::string path = (other / "Shared.sparsebundle").string();
  ASSERT_EQ(asNobody({"create", "-size", "1g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Shared",
                      "-encryption", "AES-256", "-stdinpass", path},
                     passwordInput(kPassword))
                .status,
            0);
  ASSERT_EQ(
      asNobody({"attach", path, "-stdinpass", "-nobrowse", "-noautoopen", "-plist"}, passwordInput(kPassword)).status,
      0);
  // The other user's vault is the single mount below the root; its id forms the device name that
  // this user then tries to detach.
  const auto mounts = sandbox().mounts();
  ASSERT_EQ(mounts.size(), 1U);

  // This user's listing must be empty, while the other user's listing shows the image.
  EXPECT_TRUE(listed().empty());
  EXPECT_THAT(asNobody({"info", "-plist"}, "").output, HasSubstr(path));
  EXPECT_NE(detach("/dev/disk" + std::to_string(mounts.front().id)).status, 0);
  EXPECT_EQ(sandbox().mounts().size(), 1U);
}

using PasswordSecrecy = MountingTest;

TEST_F(PasswordSecrecy, NoPasswordReachesAnyProcessArgumentsEnvironmentOrFile) {
  const std::string first = "Xylophone-Quartz-8812";
  const std::string second = "Marmalade-Zephyr-5077";
  const std::string path = imagePath("Vault.sparsebundle");
  // The watch starts before the first run, so every tool process can be seen while it lives.
  ProcessWatch watch({first, second});

  ASSERT_EQ(create(path, "Vault", first).status, 0);
  ASSERT_EQ(attach(path, first).status, 0);
  ASSERT_EQ(detach(listedImage(path)->device).status, 0);
  ASSERT_EQ(changePassword(path, first, second).status, 0);
  ASSERT_EQ(attach(path, second).status, 0);
  watch.stop();
  watch.scanOnce();  // the daemon, which stays

  EXPECT_TRUE(watch.sawTool()) << "the watch never saw the tool run";
  EXPECT_THAT(watch.leaks(), testing::IsEmpty());
  // Searching the image folder catches a password written in the clear to any of its files.
  EXPECT_THAT(filesHolding(path, first), testing::IsEmpty());
  EXPECT_THAT(filesHolding(path, second), testing::IsEmpty());
}

// A crash would write the memory of the tool, or of the daemon that holds the volume's key,
// to a core file.
TEST_F(PasswordSecrecy, TheDaemonHoldingTheKeyWritesNoCoreFile) {
  const std::string path = imagePath("Vault.sparsebundle");
  ASSERT_EQ(create(path, "Vault", kPassword).status, 0);
  ASSERT_EQ(attach(path, kPassword).status, 0);
  const auto daemon = gocryptfsDaemon(std::filesystem::path(path) / "data");
  ASSERT_TRUE(daemon) << "no gocryptfs daemon serves the image";

  // /proc/<pid>/limits lists the daemon's resource limits; the core file line must read 0 for both
  // the soft and the hard limit.
  std::ifstream limits("/proc/" + std::to_string(*daemon) + "/limits");
  std::string coreLimit;
  for (std::string line; std::getline(limits, line);) {
    // The last matching line is kept; if none matches, coreLimit stays empty and the regex fails.
    if (line.starts_with("Max core file size")) coreLimit = line;
  }
  EXPECT_THAT(coreLimit, testing::MatchesRegex("Max core file size +0 +0 +bytes *"));
}

// Standard error goes to the application's log, so it must never carry a password.
TEST_F(PasswordSecrecy, NoFailureReportsAPassword) {
  const std::string path = imagePath("Vault.sparsebundle");
  ASSERT_EQ(create(path, "Vault", "Xylophone-Quartz-8812").status, 0);

  // Each run fails a different way: a wrong password on attach and on chpass, a new password
  // holding a carriage return, create over an existing image, and attach of a missing image.
  // Fragments are checked word by word, so a partly echoed password is caught too.
  for (const ToolRun& run :
       {attach(path, "Marmalade-Zephyr-5077"), changePassword(path, "Marmalade-Zephyr-5077", "Pumpernickel-9"),
        changePassword(path, "Xylophone-Quartz-8812", "Pumpernickel\rZest-9"), create(path, "Vault", "Pumpernickel-9"),
        attach(imagePath("None"), "Pumpernickel-9")}) {
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.errors, AllOf(Not(HasSubstr("Xylophone")), Not(HasSubstr("Marmalade")), Not(HasSubstr("Zephyr")),
                                  Not(HasSubstr("Pumpernickel")), Not(HasSubstr("Zest"))));
  }
}

using FullDisk = MountingTest;

// Fills the filesystem holding the folder until no byte fits.
void fill(const std::filesystem::path& folder) {
  // Writes 4096-byte blocks until a write makes no progress, then single bytes, so the last
  // partial block fills as well. The filler file stays until the test removes it.
  const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

TEST_F(FullDisk, FailuresLeaveNothingBrokenAndNothingLost) {
  // A 1 MiB tmpfs below the sandbox root gives a disk that can be filled without touching the rest
  // of the machine.
  const auto disk = sandbox().mountSmallDisk("small", std::size_t{1024} * 1024);
  if (!disk) GTEST_SKIP() << "cannot mount a small tmpfs here, so there is no full disk to test on";
  const std::string kept = (*disk / "Kept.sparsebundle").string();
  ASSERT_EQ(create(kept, "Kept", kPassword).status, 0);
  ASSERT_EQ(attach(kept, kPassword).status, 0);
  const std::filesystem::path folder = sandbox().vaults() / "Kept";
  writeFile(folder / "before.txt", "written while there was room");
  fill(*disk);

  // Writing into the vault fails cleanly.
  EXPECT_THROW(writeFile(folder / "big.bin", std::string(std::size_t{64} * 1024, 'b')), std::system_error);
  ASSERT_EQ(detach(listedImage(kept)->device).status, 0);

  // A new image does not fit and leaves nothing half made.
  const std::string fresh = (*disk / "Fresh.sparsebundle").string();
  const ToolRun created = create(fresh, "Fresh", kPassword);
  EXPECT_NE(created.status, 0);
  EXPECT_TRUE(isOneLine(created.errors)) << created.errors;
  // A failed create must leave no half-made image folder behind.
  EXPECT_FALSE(std::filesystem::exists(fresh));

  // A password change that cannot be written keeps the old password, and works once there is room.
  const ToolRun refused = changePassword(kept, kPassword, "Battery-Staple-7");
  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(isOneLine(refused.errors)) << refused.errors;
  // Removing the filler frees the disk. The test then checks that the old password still attaches
  // and that the same change now succeeds.
  std::filesystem::remove(*disk / "filler");
  ASSERT_EQ(attach(kept, kPassword).status, 0) << "a failed change locked the old password out";
  ASSERT_EQ(detach(listedImage(kept)->device).status, 0);
  ASSERT_EQ(changePassword(kept, kPassword, "Battery-Staple-7").status, 0);
  ASSERT_EQ(attach(kept, "Battery-Staple-7").status, 0);
  // The file written before the disk filled must survive the failed change and the new password.
  EXPECT_EQ(readFile(folder / "before.txt"), "written while there was room");
}

}  // namespace
}  // namespace tessary::test
