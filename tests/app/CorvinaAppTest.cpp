#include "ModelOnFakes.h"

#include "app/CorvinaApp.h"

#include "views/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

namespace corvina {
namespace {

using lockcore::TextKey;

// The whole application on fakes: its window, tray and delegate around the one model.
class CorvinaAppTest : public ModelOnFakes {
protected:
  lockcore::Vault seedOpenVault() {
    Preferences preferences;
    lockcore::Vault vault = seedVault(preferences, "Work");
    seed(preferences);
    platform.tool().attachExternally(vault.path);
    return vault;
  }

  CorvinaApp& start(bool background = false) {
    app_ = std::make_unique<CorvinaApp>(platform.services(), settingsPath());
    app_->start(background);
    EXPECT_TRUE(fakes::spinUntil([this] { return app_->model().appPassword().credentialStatusLoaded(); }));
    return *app_;
  }

  // Runs the application's event loop, as main() does, until it exits; -1 if it never does.
  int runUntilExit(const std::function<void()>& begin) {
    QTimer::singleShot(0, begin);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(20000);
    return QApplication::exec();
  }

  QAction* trayQuit() { return app_->tray().menu().findChild<QAction*>(QStringLiteral("quitAction")); }

  ~CorvinaAppTest() override {
    platform.releaseAll();
    app_.reset();
  }

  std::unique_ptr<CorvinaApp> app_;
};

TEST_F(CorvinaAppTest, OneModelIsSharedAndClosingTheWindowDoesNotQuit) {
  CorvinaApp& app = start();
  EXPECT_EQ(app.delegate().model(), &app.model());
  EXPECT_EQ(&app.window().contentView()->model(), &app.model());
  EXPECT_EQ(app.window().windowTitle(), QStringLiteral("Tessary"));
  EXPECT_EQ(app.window().size(), QSize(1080, 760));
  EXPECT_EQ(app.window().minimumSize(), QSize(900, 650));
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
  // They follow the window's first paint.
  EXPECT_TRUE(fakes::spinUntil([&] { return app.tray().icon().isVisible(); }));
  EXPECT_FALSE(QApplication::windowIcon().isNull());

  app.window().close();
  EXPECT_FALSE(app.window().isVisible());
  app.tray().menu().findChild<QAction*>(QStringLiteral("showAction"))->trigger();
  EXPECT_TRUE(app.window().isVisible());
}

// The lock screen covers the window's own background, so the first paint is told from the
// window's exposure, not from a paint of the window itself.
TEST_F(CorvinaAppTest, BehindTheLockScreenTheTrayStillFollowsTheFirstPaint) {
  seedAppPassword();
  app_ = std::make_unique<CorvinaApp>(platform.services(), settingsPath());
  QSignalSpy painted(&app_->window(), &MainWindow::firstPainted);
  app_->start();
  ASSERT_TRUE(fakes::spinUntil([&] { return painted.count() == 1; }));
  EXPECT_TRUE(app_->window().contentView()->isCovered());
  EXPECT_TRUE(app_->tray().icon().isVisible());
}

TEST_F(CorvinaAppTest, InTheBackgroundOnlyTheTrayShowsAndTheWindowOpensBehindTheLockScreen) {
  seedAppPassword();
  CorvinaApp& app = start(true);
  EXPECT_FALSE(app.window().isVisible());
  EXPECT_TRUE(app.tray().icon().isVisible());
  EXPECT_EQ(app.delegate().model(), &app.model());  // a quit locks first, window or not

  app.showWindow();
  ASSERT_TRUE(app.window().isVisible());
  EXPECT_TRUE(app.window().contentView()->isCovered());
}

TEST_F(CorvinaAppTest, InTheBackgroundAQuitLocksWhatAnEarlierRunLeftOpen) {
  const lockcore::Vault vault = seedOpenVault();
  start(true);
  EXPECT_EQ(runUntilExit([this] { trayQuit()->trigger(); }), 0);
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
}

TEST_F(CorvinaAppTest, TheTraysQuitEndsTheLoopOnlyAfterEveryVaultIsLocked) {
  const lockcore::Vault vault = seedOpenVault();
  start();
  const auto gate = platform.tool().holdNext("detach");
  bool lockingWhenLoopRan = false;
  const int status = runUntilExit([&] {
    trayQuit()->trigger();
    // The loop keeps running while the vault is being locked.
    QTimer::singleShot(0, [&] {
      fakes::spinUntil([&] { return gate->entered(); });
      lockingWhenLoopRan = app_->delegate().isTerminating();
      gate->release();
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(lockingWhenLoopRan);
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
}

TEST_F(CorvinaAppTest, ARefusedQuitKeepsRunningAndBringsTheWindowBackWithQuitFailed) {
  const lockcore::Vault vault = seedOpenVault();
  CorvinaApp& app = start();
  QSignalSpy approved(&app, &CorvinaApp::quitApproved);
  platform.tool().refuseDetach(vault.path);
  app.window().close();

  app.window().quitAction()->trigger();
  ASSERT_TRUE(fakes::spinUntil([&] { return !app.delegate().isTerminating(); }));
  EXPECT_EQ(approved.count(), 0);
  EXPECT_EQ(app.model().alert(), TextKey::quitFailed);
  EXPECT_TRUE(app.window().isVisible());
  ASSERT_NE(app.window().contentView()->alertBox(), nullptr);
  EXPECT_TRUE(app.window().contentView()->alertBox()->isVisible());
  EXPECT_TRUE(platform.tool().isAttached(vault.path));

  // With the file closed, quitting from the alert itself goes through.
  platform.tool().refuseDetach(vault.path, false);
  const int status = runUntilExit([&] { app.window().quitAction()->trigger(); });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
  // Only now may the end of the process skip its last lock.
  EXPECT_EQ(approved.count(), 1);
}

}  // namespace
}  // namespace corvina
