/*
 * Checks which desktop notifications CorvinaApp sends through the fake notifier, and what a click
 * on one or an invoked action does. Each test seeds preferences, starts the app in the foreground
 * or background and waits for the app password's credential status to load. It then drives the app
 * through restricted launches, failed locks or a refused quit, and checks the recorded
 * notifications. A notice is expected only while the window is hidden or minimized. An alert over
 * the window still counts as the window being in front.
 */
#include "ModelOnFakes.h"

#include "app/CorvinaApp.h"

#include "views/AppAuthenticationForm.h"
#include "views/ContentView.h"
#include "views/Texts.h"
#include "views/VaultHoldersText.h"

#include <QAction>
#include <QMessageBox>
#include <QTest>

namespace corvina {
namespace {

using lockcore::TextKey;

// What reaches the desktop's notifications while the window is out of sight, on fakes.
class DesktopNoticesTest : public ModelOnFakes {
protected:
  ~DesktopNoticesTest() override {
    // The fakes are released before the application is destroyed.
    platform.releaseAll();
    app_.reset();
  }

  CorvinaApp& start(bool background) {
    app_ = std::make_unique<CorvinaApp>(platform.services(), settingsPath());
    app_->start(background);
    // Waits until the credential status has loaded, so the tests start from a settled lock-screen
    // state.
    EXPECT_TRUE(fakes::spinUntil([this] { return app_->model().appPassword().credentialStatusLoaded(); }));
    return *app_;
  }

  void bringWindowToFront() {
    app_->window().present();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app_->window()));
    // Both the window system and the notices object must see the window as active before the app
    // treats it as in front.
    ASSERT_TRUE(app_->notices().windowInFront());
  }

  // The notifications the fake notifier has recorded, in the order they were sent.
  const QList<Notification>& shown() const { return platform.notifier().shown(); }

  std::unique_ptr<CorvinaApp> app_;
};

TEST_F(DesktopNoticesTest, ARestrictedAppAskedToQuitIsNamedAndItsActionOpensTheAuthorization) {
  const RestrictedApp editor = restrictable(QStringLiteral("Text Editor"));
  Preferences preferences;
  preferences.apps.append(editor);
  seed(preferences);
  seedAppPassword();
  // The editor is already running when the app starts.
  platform.workspace().start(editor.id);

  CorvinaApp& app = start(true);  // the sweep at start asks it to quit
  ASSERT_TRUE(fakes::spinUntil([&] { return !shown().isEmpty(); }));
  ASSERT_EQ(shown().size(), 1);
  // The actionKey is the app's id, which is what invoke() below routes back to the authorization.
  EXPECT_EQ(shown()[0], (Notification{.summary = textOf(app.model(), TextKey::appAskedToQuit),
                                      .body = editor.name,
                                      .actionKey = editor.id,
                                      .actionLabel = textOf(app.model(), TextKey::authorizeLaunch)}));

  // The window is locked: its own prompt first, then the authorization, each with the password.
  platform.notifier().invoke(editor.id);
  EXPECT_TRUE(app.window().isVisible());
  EXPECT_TRUE(app.window().contentView()->isCovered());
  // Two prompts: the window's own lock screen and then the launch authorization.
  for (int prompt = 0; prompt < 2; ++prompt) {
    SCOPED_TRACE(prompt);
    ASSERT_TRUE(fakes::spinUntil([&] {
      const AppAuthenticationForm* sheet = app.window().contentView()->authenticationSheet();
      return sheet && sheet->isVisible();
    }));
    // Reads the id of the request now showing, so that the right prompt is answered.
    const lockcore::Uuid request = app.model().appPassword().authenticationRequest()->id;
    app.model().appPassword().submitAuthentication(request, kAppPassword);
    // The prompt counts as answered once the current request is no longer the one just submitted.
    ASSERT_TRUE(fakes::spinUntil(
        [&] { return app.model().appPassword().authenticationRequest() != AuthenticationRequest{request}; }));
  }
  EXPECT_FALSE(app.window().contentView()->isCovered());
  ASSERT_TRUE(fakes::spinUntil([&] { return !platform.catalog().launches().isEmpty(); }));
  // The authorized launch starts the editor exactly once, by its path.
  EXPECT_EQ(platform.catalog().launches(), QStringList{editor.path});
}

TEST_F(DesktopNoticesTest, NothingIsSentWhileTheWindowIsInFrontAndAClickBringsItBack) {
  const RestrictedApp editor = restrictable(QStringLiteral("Text Editor"));
  Preferences preferences;
  preferences.apps.append(editor);
  seed(preferences);
  CorvinaApp& app = start(false);
  bringWindowToFront();

  platform.workspace().announceLaunch(platform.workspace().start(editor.id));
  // The launch is still acted on by a quit request; only the notice is withheld.
  ASSERT_EQ(platform.workspace().quitRequests().size(), 1);
  EXPECT_TRUE(shown().isEmpty());

  // An alert over the window has the focus: the window is still in front.
  app.model().setAlert(TextKey::operationFailed);
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.window().contentView()->alertBox()));
  EXPECT_TRUE(app.notices().windowInFront());
  app.window().contentView()->alertBox()->close();
  // Lets the alert's closing settle before the window is minimized.
  fakes::drainEvents();

  app.window().showMinimized();
  platform.workspace().announceLaunch(platform.workspace().start(editor.id));
  // A minimized window counts as out of sight, so this launch is notified.
  EXPECT_EQ(shown().size(), 1);

  app.window().hide();
  platform.notifier().click();
  EXPECT_TRUE(app.window().isVisible());
  // A click brings the hidden window back, and it is restored rather than left minimized.
  EXPECT_FALSE(app.window().isMinimized());
}

TEST_F(DesktopNoticesTest, ALockThatFailedOutOfSightNamesWhatHoldsTheVault) {
  struct Case {
    const char* name;
    std::function<void(CorvinaApp&)> lock;
  };
  const std::vector<Case> cases{
      {"lock all from the tray",
       [](CorvinaApp& app) { app.tray().menu().findChild<QAction*>(QStringLiteral("lockAllAction"))->trigger(); }},
      {"lock for an absence", [](CorvinaApp& app) { app.model().lockForAbsence(); }},
  };
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  CorvinaApp& app = start(true);
  platform.tool().attachExternally(vault.path);
  // The vault was attached after the start, so the model must refresh to see it.
  app.model().refresh();
  ASSERT_TRUE(fakes::spinUntil([&] { return app.model().attachments() && !app.model().attachments()->empty(); }));
  platform.tool().refuseDetach(vault.path);
  const QList<VaultHolder> holders{{.name = QStringLiteral("bash"), .pid = 4242}};
  // The holders are keyed by the mount point that the fake tool gives the vault.
  platform.vaultHolders().setHolders(QString::fromStdString(*platform.tool().mountPoint(vault.path)), holders);

  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // The count is taken per case, so that each case must add exactly one notice.
    const qsizetype before = shown().size();
    each.lock(app);
    ASSERT_TRUE(fakes::spinUntil([&] { return shown().size() == before + 1; }));
    EXPECT_EQ(shown().last().summary, textOf(app.model(), TextKey::lockIncomplete));
    EXPECT_EQ(shown().last().body, vaultHoldersText(app.model().currentLanguage(), holders));
    // This notice carries no action.
    EXPECT_TRUE(shown().last().actionLabel.isEmpty());
    // Clears this case's alert before the next case runs.
    app.model().clearAlert();
  }
}

TEST_F(DesktopNoticesTest, AQuitRefusedWhileTheWindowWasHiddenIsNotified) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  platform.tool().attachExternally(vault.path);
  // The quit is set up to fail before the app starts in the background, with its window hidden.
  platform.tool().refuseDetach(vault.path);
  CorvinaApp& app = start(true);

  app.terminate();
  ASSERT_TRUE(fakes::spinUntil([&] { return !shown().isEmpty(); }));
  EXPECT_EQ(shown()[0].summary, textOf(app.model(), TextKey::quitRefused));
  // The body begins with the text of the quitFailed alert.
  EXPECT_TRUE(shown()[0].body.startsWith(textOf(app.model(), TextKey::quitFailed)));
  // And the window comes back with the alert.
  EXPECT_TRUE(app.window().isVisible());
  EXPECT_EQ(app.model().alert(), TextKey::quitFailed);
}

}  // namespace
}  // namespace corvina
