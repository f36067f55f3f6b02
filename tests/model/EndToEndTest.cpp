// The model driving the real vault engine: tessary-diskimage, gocryptfs and FUSE.

#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"
#include "fixtures/MountTable.h"
#include "fixtures/TemporaryFolder.h"

#include "model/AppModel.h"

#include "platform/linux/ProcessVaultHolders.h"

#include "LockCore/SystemCommandRunner.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace corvina {
namespace {

using lockcore::TextKey;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Reads the file's bytes whole; a missing or unreadable file gives an empty string, because
// inserting an unopened filebuf copies nothing.
std::string content(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// HOME and XDG_DATA_HOME inside a temporary folder for the test's life; whatever stays mounted
// below it is unmounted at the end.
class EndToEndTest : public ::testing::Test {
protected:
  // Without a readable and writable /dev/fuse the test is skipped, not failed. The real tool must
  // exist under TESSARY_BIN_DIR. HOME and XDG_DATA_HOME are saved before being overwritten, so
  // TearDown can put back a set value or unset one that was absent.
  void SetUp() override {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "FUSE is not usable here (/dev/fuse)";
    const char* bin = std::getenv("TESSARY_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "TESSARY_BIN_DIR is not set";
    toolPath_ = fs::path(bin) / "tessary-diskimage";
    ASSERT_TRUE(fs::exists(toolPath_));
    saveVariable("HOME");
    saveVariable("XDG_DATA_HOME");
    // The home folder is created before HOME points at it, so the mount folder "Vaults" has a real
    // parent.
    fs::create_directories(home());
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_.path() / "data").c_str(), 1);
  }

  // The fake platform's holds are released and the model destroyed first, and pending events are
  // drained, so no operation is still touching a mount when the leftovers are unmounted.
  void TearDown() override {
    platform_.releaseAll();
    model_.reset();
    fakes::drainEvents();
    std::vector<tessary::test::MountEntry> leftovers = tessary::test::mountsBelow(folder_.path());
    // A mount cannot be unmounted while another mount below it stays, so nested mounts must go
    // before their parents.
    std::reverse(leftovers.begin(), leftovers.end());  // innermost first
    // Each leftover gets a normal FUSE unmount with a 60 s limit. Only if that fails is a lazy
    // detach used, so the temporary folder can still be removed.
    for (const tessary::test::MountEntry& mount : leftovers) {
      const auto result =
          lockcore::SystemCommandRunner().run("/usr/bin/fusermount3", {"-u", mount.mountPoint}, std::nullopt, 60s);
      if (result.status != 0) ::umount2(mount.mountPoint.c_str(), MNT_DETACH);  // cleanup after a failure only
    }
    // Restores each saved variable: one that was set gets its old value back, and one that was
    // absent is unset rather than set to an empty string.
    for (const auto& [name, value] : savedVariables_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  // Starts from the fake platform's services but swaps in the real command runner, the real tool
  // path and the real process-based holder lookup. The settings path is nullopt, so the model
  // picks its default, which the first test checks lies under XDG_DATA_HOME. Monitoring is off.
  AppModel& start() {
    PlatformServices services = platform_.services();
    services.runner = std::make_shared<lockcore::SystemCommandRunner>();
    services.diskImageToolPath = toolPath_.string();
    services.vaultHolders = std::make_shared<ProcessVaultHolders>();
    model_ = std::make_unique<AppModel>(std::move(services), std::nullopt, false);
    return *model_;
  }

  // The home is a folder beside "data" in the temporary folder, so both sit under the folder whose
  // mounts TearDown cleans up.
  fs::path home() const { return folder_.path() / "home"; }

  // The real tool and FUSE can be slow, so each task gets up to 120 s.
  template <class T>
  T finish(QCoro::Task<T> task) {
    return fakes::finish(std::move(task), 120s);
  }

  fakes::FakePlatform platform_;
  tessary::test::TemporaryFolder folder_;
  std::unique_ptr<AppModel> model_;

private:
  // An optional separates "unset" from "set to an empty string", so TearDown can tell which of the
  // two to restore.
  void saveVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    savedVariables_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  fs::path toolPath_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedVariables_;
};

// Creates, unlocks, opens and fills a real vault, then shows that a lock-all fails and lists the
// holders while processes use the mount. The data survives, and the lock works once they are gone.
TEST_F(EndToEndTest, AVaultHeldOpenIsNeverLockedUnderTheProgramUsingIt) {
  AppModel& model = start();
  // With XDG_DATA_HOME pointing into the temporary folder, the default settings land in
  // data/Corvina/settings.json there.
  EXPECT_EQ(model.metadataURL(), folder_.path() / "data" / "Corvina" / "settings.json");

  // The image sits in a folder whose name has a space, so paths with spaces go through the tool
  // and the mount.
  const std::string image = (folder_.path() / "My Files" / ".Tessary-Docs.sparsebundle").string();
  fs::create_directories(fs::path(image).parent_path());
  ASSERT_TRUE(finish(model.createVault(QString::fromStdString(image), QStringLiteral("Docs"), 1, QStringLiteral("4321"),
                                       lockcore::PasswordKind::digits)));
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  const lockcore::Vault vault = model.preferences().vaults.front();
  EXPECT_EQ(model.state(vault), VaultState::locked);

  // A wrong password fails the unlock with incorrectPassword. The alert is cleared so that it
  // cannot hide the next one.
  EXPECT_FALSE(finish(model.unlock(vault, QStringLiteral("1111"))));
  EXPECT_EQ(model.alert(), TextKey::incorrectPassword);
  model.clearAlert();

  ASSERT_TRUE(finish(model.unlock(vault, QStringLiteral("4321"))));
  EXPECT_EQ(model.state(vault), VaultState::unlocked);
  // The fake file viewer records the folder the model asks it to open, and that is the mount
  // point, home/Vaults/<vault name>.
  finish(model.open(vault));
  ASSERT_EQ(platform_.fileViewer().openedFolders().size(), 1);
  const fs::path mountPoint = platform_.fileViewer().openedFolders().front().toStdString();
  EXPECT_EQ(mountPoint, home() / "Vaults" / "Docs");

  const fs::path note = mountPoint / "note.txt";
  std::ofstream(note) << "kept safe";
  {
    // A shell working in the vault and another program keeping a file of it open.
    QProcess shell;
    // The shell's working directory lies inside the mount, and "read line" keeps it waiting on its
    // input pipe, so it stays alive and holds the mount.
    shell.setWorkingDirectory(QString::fromStdString(mountPoint.string()));
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read line")});
    QProcess reader;
    // The sleeping process has note.txt open as its standard input, so it holds a file of the
    // vault without doing anything.
    reader.setStandardInputFile(QString::fromStdString(note.string()));
    reader.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(shell.waitForStarted() && reader.waitForStarted());
    // The lock-all fails with lockFailed. The holders must be reported with their names and pids,
    // the shell before sleep, and the vault must stay unlocked with the file intact.
    EXPECT_FALSE(finish(model.lockAll()));
    EXPECT_EQ(model.alert(), TextKey::lockFailed);
    EXPECT_EQ(model.alertHolders(),
              (QList<VaultHolder>{{QStringLiteral("sh"), static_cast<pid_t>(shell.processId())},
                                  {QStringLiteral("sleep"), static_cast<pid_t>(reader.processId())}}));
    EXPECT_EQ(model.state(vault), VaultState::unlocked);
    EXPECT_EQ(content(note), "kept safe");
    // Both processes are killed and waited for, so nothing holds the mount any more when the next
    // lock-all runs.
    shell.kill();
    reader.kill();
    shell.waitForFinished();
    reader.waitForFinished();
  }
  model.clearAlert();
  // With no holders the lock-all succeeds, leaves no alert, removes the mount point and leaves the
  // model idle.
  EXPECT_TRUE(finish(model.lockAll()));
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(model.state(vault), VaultState::locked);
  EXPECT_FALSE(fs::exists(mountPoint));
  EXPECT_FALSE(model.busy());

  // Unlocked again, the file is still there.
  ASSERT_TRUE(finish(model.unlock(vault, QStringLiteral("4321"))));
  EXPECT_EQ(content(note), "kept safe");
  ASSERT_TRUE(finish(model.lock(vault)));
  // After a single lock, nothing at all stays mounted under the temporary folder.
  EXPECT_TRUE(tessary::test::mountsBelow(folder_.path()).empty());

  // The settings were written to the default place, privately.
  fakes::finish(model.flushSettings());
  // The flushed settings exist as a regular file at the default path.
  EXPECT_TRUE(fs::is_regular_file(model.metadataURL()));
}

// Creates a vault under a Japanese name, removes it from the list, then imports the same image
// again. The name must come back unchanged, even though the image's file name cannot supply it.
TEST_F(EndToEndTest, AVaultAddedAgainKeepsTheNameItWasCreatedWith) {
  AppModel& model = start();
  // The container's file name holds no trace of a name in Japanese.
  const std::string image = (folder_.path() / ".Tessary-__-2.sparsebundle").string();
  ASSERT_TRUE(finish(model.createVault(QString::fromStdString(image), QStringLiteral("日記 2026"), 1,
                                       QStringLiteral("4321"), lockcore::PasswordKind::digits)));
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  // Removing a vault only drops it from the preferences. The image stays on disk, which the import
  // below relies on.
  finish(model.remove(model.preferences().vaults.front()));
  ASSERT_TRUE(model.preferences().vaults.empty());

  finish(model.importVault(QString::fromStdString(image)));
  EXPECT_FALSE(model.alert());
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  EXPECT_EQ(model.preferences().vaults.front().name, "日記 2026");
  EXPECT_EQ(model.preferences().vaults.front().path, image);
}

}  // namespace
}  // namespace corvina
