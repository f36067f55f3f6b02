// The screen lock and the start at login, on fakes of the desktop.
#include "ModelTest.h"

namespace corvina {
namespace {

using lockcore::TextKey;
using lockcore::Vault;

class ScreenLockTest : public ModelTest {
protected:
  // Seeds a vault named "Docs" and the screen-lock preference before starting the model, then
  // unlocks the vault.
  AppModel& startMonitored(bool lockOnScreenLock) {
    Preferences preferences;
    vault = seedVault(preferences, "Docs");
    preferences.lockOnScreenLock = lockOnScreenLock;
    seed(preferences);
    AppModel& model = start(true);
    unlockVault();
    return model;
  }

  // ASSERT inside a void helper returns only from the helper, so the calling test goes on after a
  // failed unlock.
  void unlockVault() { ASSERT_TRUE(fakes::finish(model_->unlock(vault, QStringLiteral("1234")))); }
  // Unlocked means the fake tool still has the vault's image attached.
  bool unlocked() const { return platform.tool().isAttached(vault.path); }
  // One timer period, until any lock it started has ended.
  void tick() {
    // A rise in the workspace list count shows that the repeating timer's handler ran.
    const int queries = platform.workspace().listCount();
    platform.timers().fireRepeating();
    ASSERT_TRUE(fakes::spinUntil([&] { return platform.workspace().listCount() > queries; }));
    ASSERT_TRUE(fakes::spinUntil([&] { return !model_->busy(); }));
  }

  Vault vault;
};

TEST_F(ScreenLockTest, EachLockingLocksEverythingOnce) {
  AppModel& model = startMonitored(true);
  platform.screenLockWatcher().announceLocked();
  ASSERT_TRUE(fakes::spinUntil([&] { return !unlocked() && !model.busy(); }));
  // One detach for the single unlocked vault.
  EXPECT_EQ(platform.tool().count("detach"), 1);

  platform.screenLockWatcher().announceUnlocked();
  unlockVault();
  // A second locking after an unlock is handled anew, so the detach count reaches two.
  platform.screenLockWatcher().announceLocked();
  ASSERT_TRUE(fakes::spinUntil([&] { return !unlocked() && !model.busy(); }));
  EXPECT_EQ(platform.tool().count("detach"), 2);
  EXPECT_FALSE(model.alert());
}

TEST_F(ScreenLockTest, TurnedOffTheScreenLockChangesNothing) {
  AppModel& model = startMonitored(false);
  platform.screenLockWatcher().announceLocked();
  tick();
  EXPECT_TRUE(unlocked());
  // Turning the option on later does not act on a locking that came while it was off.
  model.setLockOnScreenLock(true);
  EXPECT_TRUE(model.preferences().lockOnScreenLock);
  tick();  // the locking came while it was off: nothing is left to do
  EXPECT_TRUE(unlocked());
}

TEST_F(ScreenLockTest, ALockingDuringAVaultOperationWaitsForTheNextTick) {
  AppModel& model = startMonitored(true);
  const std::string other = folder / ".Other.sparsebundle";
  platform.tool().addImage(other, "1234");
  const Vault second = Vault::make("Other", other, std::nullopt);
  // Holds the next attach, so an unlock of the second vault is still in progress when the screen
  // locks.
  const auto gate = platform.tool().holdNext("attach");
  fakes::Running unlocking(model.unlock(second, QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));

  platform.screenLockWatcher().announceLocked();
  fakes::drainEvents();
  EXPECT_TRUE(unlocked());
  EXPECT_FALSE(model.alert());  // no lock-all was tried, so no "busy"
  gate->release();
  ASSERT_TRUE(unlocking.result());

  // The locking that was put off is carried out on the next timer period.
  tick();
  EXPECT_FALSE(unlocked());
  EXPECT_EQ(platform.tool().count("detach"), 1);
  tick();  // handled: no second lock-all
  EXPECT_EQ(platform.tool().count("detach"), 1);
}

TEST_F(ScreenLockTest, AScreenOpenedAgainBeforeTheNextTickIsNotLockedLate) {
  AppModel& model = startMonitored(true);
  // Holds the detach, so the screen locks and opens again while a lock is in progress.
  const auto gate = platform.tool().holdNext("detach");
  fakes::Running locking(model.lock(vault));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  platform.screenLockWatcher().announceLocked();
  platform.screenLockWatcher().announceUnlocked();
  gate->release();
  ASSERT_TRUE(locking.result());
  unlockVault();
  // The screen was opened again before this tick, so the earlier locking is not acted on.
  tick();
  EXPECT_TRUE(unlocked());
}

using LoginStartTest = ModelTest;

TEST_F(LoginStartTest, IsArrangedThenStoredAndOffByDefault) {
  AppModel& model = start();
  EXPECT_FALSE(model.preferences().startAtLogin);
  fakes::finish(model.setStartAtLogin(true));
  EXPECT_TRUE(model.preferences().startAtLogin);
  fakes::finish(model.setStartAtLogin(false));
  EXPECT_FALSE(model.preferences().startAtLogin);
  // Each change reaches the fake login-start service, in order.
  EXPECT_EQ(platform.loginStart().changes(), (std::vector<bool>{true, false}));
  fakes::finish(model.flushSettings());
  // The check relies on the two keys being written next to each other, in this order.
  EXPECT_NE(fileContent(settingsPath()).find(R"("lockOnScreenLock":true,"startAtLogin":false)"), std::string::npos);
}

TEST_F(LoginStartTest, AFailureKeepsTheStoredChoiceAndSaysSo) {
  AppModel& model = start();
  platform.loginStart().setFailing(true);
  fakes::finish(model.setStartAtLogin(true));
  // The failed change leaves the stored choice off and raises the login-start alert.
  EXPECT_FALSE(model.preferences().startAtLogin);
  EXPECT_EQ(model.alert(), TextKey::loginStartFailed);
}

TEST_F(LoginStartTest, QuickChangesEndWithTheLastOne) {
  AppModel& model = start();
  // Three changes are started without waiting for any of them to end.
  fakes::Running on(model.setStartAtLogin(true));
  fakes::Running off(model.setStartAtLogin(false));
  fakes::Running onAgain(model.setStartAtLogin(true));
  on.result();
  off.result();
  onAgain.result();
  ASSERT_TRUE(fakes::spinUntil([&] { return model.preferences().startAtLogin; }));
  fakes::drainEvents();
  const std::vector<bool> changes = platform.loginStart().changes();
  ASSERT_FALSE(changes.empty());
  // Only the last change is required to be on; the earlier ones may or may not appear in the
  // recorded changes.
  EXPECT_TRUE(changes.back());
}

}  // namespace
}  // namespace corvina
