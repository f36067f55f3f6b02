// The real program on a desktop of its own (Xvfb, openbox, trayer, a session bus), with the real
// disk-image tool, gocryptfs and FUSE.
#include "ModelOnFakes.h"

#include "app/TrayMenu.h"

#include "views/Texts.h"

#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"

#include "ChildProcess.h"
#include "Sandbox.h"
#include "ToolRun.h"

#include <QAction>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSystemTrayIcon>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace corvina {
namespace {

namespace fs = std::filesystem;

// Generous: the machine may be busy, and each step waits on real processes and mounts.
constexpr std::chrono::seconds kPatience{90};
using lockcore::TextKey;
using tessary::test::ToolRun;

class TrayOnDesktopTest : public ModelOnFakes {};

TEST_F(TrayOnDesktopTest, TheTrayIsAvailableAndItsMenuHasTheItems) {
  // trayer takes the tray selection a moment after its window appears.
  ASSERT_TRUE(fakes::spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
  startModel();
  TrayMenu tray(*model_);
  tray.show();
  ASSERT_TRUE(fakes::spinUntil([&] { return !tray.icon().geometry().isEmpty(); })) << "the icon is embedded";
  EXPECT_TRUE(tray.icon().isVisible());

  QStringList items;
  for (const QAction* action : tray.menu().actions()) {
    if (action->isVisible()) items << (action->isSeparator() ? QStringLiteral("---") : action->text());
  }
  EXPECT_EQ(items, (QStringList{textOf(*model_, TextKey::menuShow), textOf(*model_, TextKey::lockAll),
                                QStringLiteral("---"), textOf(*model_, TextKey::quit)}));
}

bool isMounted(const fs::path& mountPoint) {
  for (const tessary::test::MountEntry& entry : tessary::test::mountTable()) {
    if (entry.mountPoint == mountPoint.string()) return true;
  }
  return false;
}

// The ids of the top-level windows titled "Tessary" (the main window and its alerts), in the
// order the window manager took them on.
std::vector<std::string> tessaryWindowIds() {
  const ToolRun list = tessary::test::runProgram("/usr/bin/wmctrl", {"-l"});
  std::vector<std::string> ids;
  std::istringstream lines(list.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(" Tessary")) ids.push_back(line.substr(0, line.find(' ')));
  }
  return ids;
}

int tessaryWindows() { return static_cast<int>(tessaryWindowIds().size()); }

// The main window, or the alert over it (a dialog window).
std::string tessaryWindow(bool dialog) {
  for (const std::string& id : tessaryWindowIds()) {
    const ToolRun type = tessary::test::runProgram("/usr/bin/xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"});
    const bool isDialog = type.output.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
    if (isDialog == dialog) return id;
  }
  return {};
}

void xdotool(const std::vector<std::string>& arguments) { tessary::test::runProgram("/usr/bin/xdotool", arguments); }

// The window ids of a root window property that lists windows, as numbers (wmctrl pads its ids
// with zeros, xprop does not).
std::vector<unsigned long> rootWindowList(const std::string& property) {
  const ToolRun root = tessary::test::runProgram("/usr/bin/xprop", {"-root", property});
  std::vector<unsigned long> ids;
  const std::size_t hash = root.output.find('#');
  if (hash == std::string::npos) return ids;
  std::istringstream list(root.output.substr(hash + 1));
  for (std::string id; std::getline(list, id, ',');) ids.push_back(std::stoul(id, nullptr, 16));
  return ids;
}

unsigned long windowNumber(const std::string& id) { return id.empty() ? 0 : std::stoul(id, nullptr, 16); }

// The alert is what the person sees and types into: stacked above the main window by the window
// manager, and the active window.
bool alertIsInFront() {
  const unsigned long alert = windowNumber(tessaryWindow(true));
  const unsigned long main = windowNumber(tessaryWindow(false));
  const std::vector<unsigned long> stacking = rootWindowList("_NET_CLIENT_LIST_STACKING");
  const auto alertAt = std::ranges::find(stacking, alert);
  const auto mainAt = std::ranges::find(stacking, main);
  const std::vector<unsigned long> active = rootWindowList("_NET_ACTIVE_WINDOW");
  return alert != 0 && alertAt != stacking.end() && mainAt != stacking.end() && alertAt > mainAt &&
         active == std::vector<unsigned long>{alert};
}

class LifecycleTest : public ::testing::Test {
protected:
  ~LifecycleTest() override {
    holder_.kill();
    holder_.waitForFinished();
    if (tessary_.state() != QProcess::NotRunning) {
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

  // An image created and attached with the tool; its path.
  fs::path attachedImage(const std::string& name) const {
    fs::path image = sandbox_.root() / (name + ".sparsebundle");
    const std::string password = tessary::test::passwordInput("1234");
    EXPECT_EQ(tessary::test::runTool({"create", "-size", "1g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", name,
                                      "-encryption", "AES-256", "-stdinpass", image.string()},
                                     password)
                  .status,
              0);
    EXPECT_EQ(
        tessary::test::runTool({"attach", image.string(), "-stdinpass", "-nobrowse", "-noautoopen", "-plist"}, password)
            .status,
        0);
    return image;
  }

  // A vault attached and registered in the settings; its mount point.
  fs::path openRegisteredVault() const {
    registerVault(attachedImage("Private"));
    return sandbox_.vaults() / "Private";
  }

  // Laid over the sandbox's environment.
  void startTessary(const std::map<std::string, std::string>& overrides = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::map<std::string, std::string> variables = this->environment();
    for (const auto& [name, value] : overrides) variables[name] = value;
    for (const auto& [name, value] : variables) {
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
  QProcess holder_;
};

TEST_F(LifecycleTest, QuittingWaitsForEveryVaultAndClosingTheWindowKeepsTessaryRunning) {
  if (!tessary::test::hasFuse()) GTEST_SKIP() << tessary::test::fuseMissingReason();
  const fs::path mountPoint = openRegisteredVault();
  ASSERT_TRUE(isMounted(mountPoint));
  std::ofstream(mountPoint / "note.txt") << "private";
  // Another program keeps a file of the vault open.
  holder_.setStandardInputFile(QString::fromStdString((mountPoint / "note.txt").string()));
  holder_.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
  ASSERT_TRUE(holder_.waitForStarted());

  startTessary();
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 1; }, kPatience))
      << tessaryWindows() << " windows; running " << running() << "; " << tessary_.exitCode();

  // Closing the window leaves Tessary running in the tray.
  tessary::test::runProgram("/usr/bin/wmctrl", {"-c", "Tessary"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 0; }, kPatience));
  EXPECT_TRUE(running());

  // A second start brings the running window back and leaves at once.
  EXPECT_EQ(tessary::test::runProgram(program(), {}, {}, environment()).status, 0);
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 1; }, kPatience));
  EXPECT_TRUE(running());

  tessary::test::runProgram("/usr/bin/wmctrl", {"-c", "Tessary"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 0; }, kPatience));

  // SIGTERM while a file in the vault is open: refused; the window comes back with its alert.
  ASSERT_EQ(::kill(static_cast<pid_t>(tessary_.processId()), SIGTERM), 0);
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 2; }, kPatience));
  EXPECT_TRUE(fakes::spinUntil(alertIsInFront, kPatience)) << "the alert is hidden behind the window";
  EXPECT_TRUE(running());
  EXPECT_TRUE(isMounted(mountPoint));

  // Ctrl+Q is refused the same way: the dismissed alert comes back.
  xdotool({"windowactivate", "--sync", tessaryWindow(true), "key", "Escape"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 1; }, kPatience));
  xdotool({"windowactivate", "--sync", tessaryWindow(false), "key", "ctrl+q"});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 2; }, kPatience));
  EXPECT_TRUE(fakes::spinUntil(alertIsInFront, kPatience)) << "the alert is hidden behind the window";
  EXPECT_TRUE(running());
  EXPECT_TRUE(isMounted(mountPoint));

  // Once the file is closed, a quit locks the vault and ends the process cleanly.
  holder_.kill();
  holder_.waitForFinished();
  ASSERT_EQ(::kill(static_cast<pid_t>(tessary_.processId()), SIGTERM), 0);
  ASSERT_TRUE(fakes::spinUntil([this] { return !running(); }, kPatience))
      << tessaryWindows() << " windows, mounted " << isMounted(mountPoint);
  EXPECT_EQ(tessary_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tessary_.exitCode(), 0);
  EXPECT_FALSE(isMounted(mountPoint));
  EXPECT_FALSE(fs::exists(mountPoint));
}

// An X server of the test's own, so that the test can take it away.
class PrivateDisplay {
public:
  PrivateDisplay()
      : server_(QStringLiteral("Xvfb"),
                QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-noreset")}),
        name_(QStringLiteral(":%1").arg(server_.waitForLine(QString()).trimmed()).toStdString()) {}

  const std::string& name() const noexcept { return name_; }

  // Whether a top-level window has the title.
  bool showsWindow(const std::string& title) const {
    const std::string pattern = QStringLiteral("^%1$").arg(QString::fromStdString(title)).toStdString();
    return tessary::test::runProgram("/usr/bin/xdotool", {"search", "--name", pattern}, {}, {{"DISPLAY", name_}})
               .status == 0;
  }

  // As when the server crashes or the session's display is torn down.
  void kill() { server_.kill(); }

private:
  tessary::test::ChildProcess server_;
  std::string name_;
};

TEST_F(LifecycleTest, WhenTheDisplayGoesAwayEveryVaultIsLockedBeforeTheProcessEnds) {
  if (!tessary::test::hasFuse()) GTEST_SKIP() << tessary::test::fuseMissingReason();
  const fs::path mountPoint = openRegisteredVault();
  ASSERT_TRUE(isMounted(mountPoint));
  // Attached by someone else, and no saved vault: never Tessary's to lock.
  attachedImage("Theirs");
  const fs::path theirs = sandbox_.vaults() / "Theirs";
  ASSERT_TRUE(isMounted(theirs));
  PrivateDisplay display;
  ASSERT_NE(display.name(), ":");
  startTessary({{"DISPLAY", display.name()}});
  ASSERT_TRUE(fakes::spinUntil([&] { return display.showsWindow("Tessary"); }, kPatience));

  // Qt ends the process at once when its X connection breaks; the vault is locked on the way.
  display.kill();
  ASSERT_TRUE(fakes::spinUntil([this] { return !running(); }, kPatience));
  EXPECT_NE(tessary_.exitCode(), 0);
  EXPECT_FALSE(isMounted(mountPoint));
  EXPECT_FALSE(fs::exists(mountPoint));
  EXPECT_TRUE(isMounted(theirs));
}

TEST_F(LifecycleTest, WhenTheSessionBusGoesAwayTessaryQuitsLockingEveryVault) {
  if (!tessary::test::hasFuse()) GTEST_SKIP() << tessary::test::fuseMissingReason();
  const fs::path mountPoint = openRegisteredVault();
  ASSERT_TRUE(isMounted(mountPoint));
  tessary::test::ChildProcess bus(QStringLiteral("dbus-daemon"),
                                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
  const std::string address = bus.waitForLine(QStringLiteral("unix:")).toStdString();
  ASSERT_FALSE(address.empty());
  startTessary({{"DBUS_SESSION_BUS_ADDRESS", address}});
  ASSERT_TRUE(fakes::spinUntil([] { return tessaryWindows() == 1; }, kPatience));

  // Left to Qt, the process would run on without its bus; it quits the usual way instead.
  bus.kill();
  ASSERT_TRUE(fakes::spinUntil([this] { return !running(); }, kPatience));
  EXPECT_EQ(tessary_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tessary_.exitCode(), 0);
  EXPECT_FALSE(isMounted(mountPoint));
  EXPECT_FALSE(fs::exists(mountPoint));
}

}  // namespace
}  // namespace corvina
