/*
 * Tests the app-password part of the model on the ModelTest fixture. They cover how each failure
 * becomes a message key, when the stored credential status is read, what a damaged store does, how
 * the first password is set, and what changing a password does to open sessions. Asynchronous
 * model calls are run to the end with fakes::finish, or polled with spinUntil. Authentication
 * sheets are answered through the fixture's helpers, so each assertion sees the state after the
 * work has settled.
 */
#include "ModelTest.h"

#include "LockCore/PasswordError.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace corvina {
namespace {

using lockcore::PasswordError;
using lockcore::PasswordKind;
using lockcore::TextKey;
namespace fs = std::filesystem;

using PasswordTest = ModelTest;

// Every PasswordError code maps to its own key. Anything else falls back to credentialUnavailable:
// a runtime_error, a thrown int, or an empty exception_ptr. So passwordMessage has to accept any
// exception_ptr, null included.
TEST_F(PasswordTest, MessagesForEveryError) {
  const std::vector<std::pair<std::exception_ptr, TextKey>> cases = {
      {std::make_exception_ptr(PasswordError(PasswordError::invalidFormat)), TextKey::passwordFormatHelp},
      {std::make_exception_ptr(PasswordError(PasswordError::incorrect)), TextKey::incorrectPassword},
      {std::make_exception_ptr(PasswordError(PasswordError::notConfigured)), TextKey::setAppPasswordFirst},
      {std::make_exception_ptr(PasswordError(PasswordError::unavailable)), TextKey::credentialUnavailable},
      {std::make_exception_ptr(PasswordError(PasswordError::retryLater)), TextKey::passwordRetryLater},
      {std::make_exception_ptr(std::runtime_error("disk")), TextKey::credentialUnavailable},
      {std::make_exception_ptr(42), TextKey::credentialUnavailable},
      {nullptr, TextKey::credentialUnavailable},
  };
  for (const auto& [error, key] : cases) EXPECT_EQ(AppPassword::passwordMessage(error), key);
}

TEST_F(PasswordTest, TheStatusIsReadAtStart) {
  {
    // The inner scope ends this reference before model_.reset() below destroys the model it points
    // to.
    AppModel& model = start();
    EXPECT_TRUE(model.appPassword().credentialStatusLoaded());
    EXPECT_FALSE(model.appPassword().appPasswordKind());
    EXPECT_FALSE(model.appPassword().isAppUnlocked());  // set by the launch unlock, not here
  }
  // The store is written only after the first model has read it. Dropping that model forces a new
  // one to read the store again.
  seedAppPassword();
  model_.reset();
  fakes::FakePlatform fresh;
  // Built directly instead of through start(), so the status loads in the background and spinUntil
  // has to wait for it before the kind can be checked.
  AppModel model(fresh.services(), settingsPath(), false);
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().credentialStatusLoaded(); }));
  EXPECT_EQ(model.appPassword().appPasswordKind(), PasswordKind::digits);
}

TEST_F(PasswordTest, AnUnreadableStoreLeavesTheStatusUnloaded) {
  fs::create_directories(appPasswordPath().parent_path());
  // Text that is not JSON, placed where the password store is expected before the model starts.
  std::ofstream(appPasswordPath()) << "not json";
  AppModel& model = start();
  EXPECT_EQ(model.alert(), TextKey::credentialUnavailable);
  EXPECT_FALSE(model.appPassword().credentialStatusLoaded());
  EXPECT_FALSE(model.appPassword().appPasswordKind());
  // Setting a password cannot repair it: the damaged file stays as it is.
  EXPECT_EQ(fakes::finish(model.appPassword().setAppPassword(
                CurrentPasswordText(QString()), NewPasswordText(QStringLiteral("1234")), PasswordKind::digits)),
            TextKey::credentialUnavailable);
  // The file still holds its old bytes, which proves the refused setAppPassword never overwrote
  // the damaged store.
  EXPECT_EQ(fileContent(appPasswordPath()), "not json");
}

TEST_F(PasswordTest, TheFirstPasswordUnlocksTheApp) {
  AppModel& model = start();
  // With no password stored, an empty current password is accepted. "ab12" is refused for the
  // digits kind with the format hint, and nothing is stored.
  EXPECT_EQ(fakes::finish(model.appPassword().setAppPassword(
                CurrentPasswordText(QString()), NewPasswordText(QStringLiteral("ab12")), PasswordKind::digits)),
            TextKey::passwordFormatHelp);
  EXPECT_FALSE(model.appPassword().appPasswordKind());

  EXPECT_EQ(fakes::finish(model.appPassword().setAppPassword(
                CurrentPasswordText(QString()), NewPasswordText(QStringLiteral("ab12")), PasswordKind::alphanumeric)),
            std::nullopt);
  EXPECT_EQ(model.appPassword().appPasswordKind(), PasswordKind::alphanumeric);
  EXPECT_TRUE(model.appPassword().credentialStatusLoaded());
  EXPECT_TRUE(model.appPassword().isAppUnlocked());
  // The store file must grant exactly owner read and write. The mask drops special bits such as
  // setuid or sticky before comparing.
  EXPECT_EQ(fs::status(appPasswordPath()).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PasswordTest, ChangingThePasswordEndsEverySessionAndAsksAppsToQuit) {
  seedAppPassword();
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  Preferences preferences;
  preferences.apps.append(editor);
  seed(preferences);
  AppModel& model = start();
  // Running starts the coroutine without waiting, so answerAuthentication can answer the sheet it
  // opens before result() collects the outcome.
  fakes::Running launching(model.restriction().authorizeLaunch(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  launching.result();
  const RunningApplication running = platform.workspace().start(editor.id);
  // A session is already open for this app, so enforcing leaves the process alone; the assertion
  // below confirms that no quit was asked.
  model.restriction().enforce(running);
  ASSERT_EQ(platform.workspace().quitRequestCount(running), 0);

  EXPECT_EQ(
      fakes::finish(model.appPassword().setAppPassword(CurrentPasswordText(QStringLiteral("0000")),
                                                       NewPasswordText(QStringLiteral("1357")), PasswordKind::digits)),
      TextKey::incorrectPassword);
  // A wrong current password gives incorrectPassword and leaves the open session in place.
  EXPECT_EQ(model.restriction().sessions(), QSet<QString>{editor.id});

  EXPECT_EQ(fakes::finish(model.appPassword().setAppPassword(
                CurrentPasswordText(kAppPassword), NewPasswordText(QStringLiteral("1357")), PasswordKind::digits)),
            std::nullopt);
  EXPECT_TRUE(model.restriction().sessions().isEmpty());
  EXPECT_EQ(platform.workspace().quitRequestCount(running), 1);
}

}  // namespace
}  // namespace corvina
