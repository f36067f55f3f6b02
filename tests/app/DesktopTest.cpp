// The real program on a desktop of its own (Xvfb, openbox, trayer, a session bus), with the real
// disk-image tool, gocryptfs and FUSE.
#include "ModelOnFakes.h"

#include "TrayMenu.h"

#include "views/Texts.h"

#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"

#include "Sandbox.h"
#include "ToolRun.h"

#include <QAction>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace corvina {
namespace {

namespace fs = std::filesystem;
using lockcore::TextKey;
using tessary::test::ToolRun;

class TrayOnDesktopTest : public ModelOnFakes {};

TEST_F(TrayOnDesktopTest, TheTrayIsAvailableAndItsMenuHasTheItems) {
  ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
  startModel();
  TrayMenu tray(*model_);
  ASSERT_TRUE(fakes::spinUntil([&] { return !tray.icon().geometry().isEmpty(); })) << "the icon is embedded";
  EXPECT_TRUE(tray.icon().isVisible());

  QStringList items;
  for (const QAction* action : tray.menu().actions()) {
    if (action->isVisible()) items << (action->isSeparator() ? QStringLiteral("---") : action->text());
  }
  EXPECT_EQ(items, (QStringList{textOf(*model_, TextKey::menuShow), textOf(*model_, TextKey::lockAll), "---",
                                textOf(*model_, TextKey::quit)}));
}

bool isMounted(const fs::path& mountPoint) {
  for (const tessary::test::MountEntry& entry : tessary::test::mountTable()) {
    if (entry.mountPoint == mountPoint.string()) return true;
  }
  return false;
}

// Top-level windows titled "Tessary" (the main window and its alerts), as the window manager
// lists them.
int tessaryWindows() {
  const ToolRun list = tessary::test::runProgram("wmctrl", {"-l"});
  int count = 0;
  std::istringstream lines(list.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(" Tessary")) ++count;
  }
  return count;
}

void xdotool(const std::vector<std::string>& arguments) { tessary::test::runProgram("xdotool", arguments); }

class LifecycleTest : private WidgetApplication, public ::testing::Test {
protected:
  ~LifecycleTest() override {
    if (tessary_.state() != QProcess::NotRunning) {
      held_.reset();
      tessary_.kill();
      tessary_.waitForFinished();
    }
  }

  std::map<std::string, std::string> environment() const {
    const fs::path home = sandbox_.home();
    return {{"HOME", home.string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()}};
  }

  static std::string program() { return qEnvironmentVariable("TESSARY_BIN_DIR").toStdString() + "/tessary"; }

  void registerVault(const fs::path& image) const {
    Preferences preferences;
    preferences.language = QStringLiteral("ja");
    preferences.vaults.push_back(lockcore::Vault::make("Private", image.string(), lockcore::PasswordKind::digits));
    const fs::path settings = sandbox_.home() / ".local/share/Corvina/settings.json";
    lockcore::createPrivateDirectories(settings.parent_path());
    lockcore::writeFileAtomically(settings, lockcore::encodeJson(toJson(preferences)));
  }

  void startTessary() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : this->environment()) {
      environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    tessary_.setProcessEnvironment(environment);
    tessary_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tessary_.start(QString::fromStdString(program()), {});
    ASSERT_TRUE(tessary_.waitForStarted());
  }

  bool running() const { return tessary_.state() == QProcess::Running; }

  tessary::test::Sandbox sandbox_;
  QProcess tessary_;
  std::unique_ptr<std::ifstream> held_;
};

TEST_F(LifecycleTest, QuittingWaitsForEveryVaultAndClosingTheWindowKeepsTessaryRunning) {
  if (!tessary::test::hasFuse()) GTEST_SKIP() << tessary::test::fuseMissingReason();
  const fs::path image = sandbox_.root() / "Private.sparsebundle";
  const std::string password = tessary::test::passwordInput("1234");
  ASSERT_EQ(tessary::test::runTool({"create", "-size", "1g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Private",
                                    "-encryption", "AES-256", "-stdinpass", image.string()},
                                   password)
                .status,
            0);
  ASSERT_EQ(tessary::test::runTool({"attach", image.string(), "-stdinpass", "-nobrowse", "-noautoopen", "-plist"},
                                   password)
                .status,
            0);
  const fs::path mountPoint = sandbox_.vaults() / "Private";
  ASSERT_TRUE(isMounted(mountPoint));
  registerVault(image);
  std::ofstream(mountPoint / "note.txt") << "private";
  held_ = std::make_unique<std::ifstream>(mountPoint / "note.txt");

  startTessary();
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 1; }));

  // A second start brings the running window forward and leaves at once.
  EXPECT_EQ(tessary::test::runProgram(program(), {}, {}, environment()).status, 0);
  EXPECT_TRUE(running());
  EXPECT_EQ(tessaryWindows(), 1);

  // Closing the window leaves Tessary running in the tray.
  tessary::test::runProgram("wmctrl", {"-c", "Tessary"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 0; }));
  EXPECT_TRUE(running());

  // SIGTERM while a file in the vault is open: refused; the window comes back with its alert.
  ASSERT_EQ(::kill(static_cast<pid_t>(tessary_.processId()), SIGTERM), 0);
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 2; }));
  EXPECT_TRUE(running());
  EXPECT_TRUE(isMounted(mountPoint));

  // Ctrl+Q is refused the same way: the dismissed alert comes back.
  xdotool({"key", "Escape"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 1; }));
  xdotool({"search", "--name", "^Tessary$", "windowactivate", "--sync", "key", "ctrl+q"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 2; }));
  EXPECT_TRUE(running());
  EXPECT_TRUE(isMounted(mountPoint));

  // Once the file is closed, a quit locks the vault and ends the process cleanly.
  held_.reset();
  ASSERT_EQ(::kill(static_cast<pid_t>(tessary_.processId()), SIGTERM), 0);
  ASSERT_TRUE(fakes::spinUntil([this] { return !running(); }, std::chrono::seconds(60)));
  EXPECT_EQ(tessary_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tessary_.exitCode(), 0);
  EXPECT_FALSE(isMounted(mountPoint));
  EXPECT_FALSE(fs::exists(mountPoint));
}

}  // namespace
}  // namespace corvina
