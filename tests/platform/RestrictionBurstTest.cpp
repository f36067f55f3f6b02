// The model enforcing restriction through the real workspace, on a desktop of its own: real
// xterm windows, real timers.
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/QtTimerSource.h"
#include "platform/linux/X11Connection.h"
#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"
#include "fixtures/TemporaryFolder.h"

#include "model/AppModel.h"

#include "LockCore/AppPasswordStore.h"
#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

namespace corvina {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The limit given to spinUntil; a passing run stops waiting as soon as its condition holds.
constexpr auto kPatience = 60s;  // many windows on a busy machine; never waited out when things work

class RestrictionOnDesktopTest : public testing::Test {
protected:
  RestrictionOnDesktopTest() {
    // The entry must exist on disk because its path becomes xterm_.path, which the settings name
    // when xterm is restricted.
    std::ofstream(entryPath_) << "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\n";
  }
  // Teardown releases what the fake platform holds, destroys the model, drains the events it left
  // queued, and only then kills any xterm still running, so none outlives the test.
  ~RestrictionOnDesktopTest() override {
    platform_.releaseAll();
    model_.reset();
    fakes::drainEvents();
    for (const auto& xterm : xterms_) xterm->kill();
  }

  // The model on the real workspace and real timers, everything else faked; xterm restricted
  // when asked.
  AppModel& startModel(bool xtermRestricted, bool monitoring) {
    Preferences preferences;
    if (xtermRestricted) preferences.apps.append(xterm_);
    // The settings file is written before the model is built, since the AppModel constructor is
    // given its path.
    lockcore::createPrivateDirectories(settingsPath().parent_path());
    lockcore::writeFileAtomically(settingsPath(), lockcore::encodeJson(toJson(preferences)));
    PlatformServices services = platform_.services();
    // Only the workspace and the timers are real; every other service comes from FakePlatform.
    services.workspace =
        std::make_unique<LinuxWorkspace>(X11Connection::open(), X11Connection::open(), OwnProcesses::ofThisProcess({}));
    services.timers = std::make_unique<QtTimerSource>();
    model_ = std::make_unique<AppModel>(std::move(services), settingsPath(), monitoring);
    return *model_;
  }

  QProcess& startXterm() {
    // Each process is kept in xterms_ so that allClosed can check it and teardown can kill it.
    QProcess& xterm = *xterms_.emplace_back(std::make_unique<QProcess>());
    xterm.setProcessChannelMode(QProcess::ForwardedChannels);
    xterm.start(QStringLiteral("xterm"), {});
    // EXPECT rather than ASSERT, because the function must still return the process it started.
    EXPECT_TRUE(xterm.waitForStarted());
    return xterm;
  }

  // True also when no xterm was started, as all_of over an empty range is true.
  bool allClosed() const {
    return std::all_of(xterms_.begin(), xterms_.end(),
                       [](const auto& xterm) { return xterm->state() == QProcess::NotRunning; });
  }

  fs::path settingsPath() const { return folder_.path() / "data/Corvina/settings.json"; }

  tessary::test::TemporaryFolder folder_{"tessary-burst"};
  const std::string entryPath_ = folder_ / "xterm.desktop";
  const RestrictedApp xterm_{.id = QStringLiteral("xterm.desktop"),
                             .name = QStringLiteral("XTerm"),
                             .path = QString::fromStdString(entryPath_)};
  fakes::FakePlatform platform_;
  std::unique_ptr<AppModel> model_;
  std::vector<std::unique_ptr<QProcess>> xterms_;
};

TEST_F(RestrictionOnDesktopTest, NoneOfManyQuickLaunchesStaysOpen) {
  AppModel& model = startModel(true, true);
  // Many are asked while their window is still being set up, when a close request can be lost.
  for (int launch = 0; launch < 40; ++launch) {
    startXterm();
    fakes::spinUntil([] { return false; }, 10ms);
  }
  EXPECT_TRUE(fakes::spinUntil([this] { return allClosed(); }, kPatience));
  // An empty appFailures means the restriction recorded no application it failed to act on.
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
}

TEST_F(RestrictionOnDesktopTest, AddingARunningApplicationAsksItToQuit) {
  // A stored digits password of 2468 makes adding an application ask for authentication.
  lockcore::AppPasswordStore(folder_.path() / "data/Corvina/app-password.json")
      .set(lockcore::CurrentPassword(""), lockcore::NewPassword("2468"), lockcore::PasswordKind::digits);
  // Unrestricted and not monitoring, so the xterm started next stays open until it is added.
  AppModel& model = startModel(false, false);
  const QProcess& xterm = startXterm();
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().credentialStatusLoaded(); }));

  // addApp waits on the authentication request it raises; the test answers it below and then
  // collects the result.
  fakes::Running adding(model.restriction().addApp(xterm_));
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().authenticationRequest().has_value(); }));
  // Submitting the stored password must give no error, which is std::nullopt.
  EXPECT_EQ(fakes::finish(model.appPassword().submitAuthentication(model.appPassword().authenticationRequest()->id,
                                                                   QStringLiteral("2468"))),
            std::nullopt);
  adding.result();
  // Once added, the running xterm must be asked to quit and end within kPatience.
  EXPECT_TRUE(fakes::spinUntil([&] { return xterm.state() == QProcess::NotRunning; }, kPatience));
}

}  // namespace
}  // namespace corvina
