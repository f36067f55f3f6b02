/*
 * Tests the monitored model, whose repeating timer tick queries the idle clock. A tick lists
 * attached vaults when the mount table changed and on every tenth tick, asks new processes of
 * restricted apps to quit, and starts an idle lock once per stretch of inactivity. Sleep and
 * screen-lock watchers lock everything, and the sleep is held until that lock finishes.
 * startMonitored seeds one vault and one restricted app, starts the model and unlocks the vault.
 * tick fires the timer and waits until its idle query has run and any lock it started has ended,
 * so counts read after it are settled.
 */
#include "ModelTest.h"

namespace corvina {
namespace {

using lockcore::TextKey;
using lockcore::Vault;
using namespace std::chrono_literals;

class MonitoringTest : public ModelTest {
protected:
  // A monitored model with one vault, unlocked, and one restricted application.
  AppModel& startMonitored(int idleMinutes = 5, bool lockOnSleep = true, bool lockOnScreenLock = true) {
    Preferences preferences;
    vault = seedVault(preferences, "Docs");
    editor = restrictable(QStringLiteral("Editor"));
    preferences.apps.append(editor);
    preferences.idleMinutes = idleMinutes;
    preferences.lockOnSleep = lockOnSleep;
    preferences.lockOnScreenLock = lockOnScreenLock;
    seed(preferences);
    AppModel& model = start(true);
    // The start's own listing is in before the test counts listings, however slow the machine.
    EXPECT_TRUE(fakes::spinUntil([&model] { return model.attachments().has_value(); }));
    // The unlock comes after the start-up listing, so tests can count listings from a known point.
    unlockVault();
    return model;
  }

  void unlockVault() { ASSERT_TRUE(fakes::finish(model_->unlock(vault, QStringLiteral("1234")))); }
  // Unlocked means attached in the fake tool, so a lock from any path shows here.
  bool unlocked() const { return platform.tool().isAttached(vault.path); }

  // One timer period, waited for up to its idle query; then until any lock it started ended.
  void tick() {
    // The idle query count rising shows that the timer callback really ran. Waiting for the model
    // to be idle then covers a lock-all it may have started.
    const int queries = platform.idleClock().queryCount();
    platform.timers().fireRepeating();
    ASSERT_TRUE(fakes::spinUntil([&] { return platform.idleClock().queryCount() > queries; }));
    ASSERT_TRUE(fakes::spinUntil([&] { return !model_->busy(); }));
  }

  // Set by startMonitored; the tests that seed by hand assign vault themselves.
  Vault vault;
  RestrictedApp editor;
};

// A monitored start installs one repeating timer of 3000 ms and sweeps once at start: the Notes
// process already running gets exactly one quit request. The attached vaults are listed as well.
TEST_F(MonitoringTest, TicksEveryThreeSecondsAndSweepsAtStart) {
  const RestrictedApp notes = restrictable(QStringLiteral("Notes"));
  Preferences preferences;
  preferences.apps.append(notes);
  seed(preferences);
  const RunningApplication alreadyOpen = platform.workspace().start(notes.id);
  start(true);
  EXPECT_EQ(platform.timers().repeatingIntervals(), std::vector<std::chrono::milliseconds>{3000ms});
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.workspace().quitRequestCount(alreadyOpen) == 1; }));
  EXPECT_TRUE(model_->attachments());
}

// After the first tick, nine quiet ticks list nothing and the tenth lists once: with q listings
// before, that is q+1. Two mount-table changes in a row add two listings, q+3, and the next tick
// adds none.
TEST_F(MonitoringTest, TheAttachedVaultsAreListedWhenTheMountTableChangesAndEveryTenTicks) {
  AppModel& model = startMonitored();
  tick();  // the one after the unlock lists once more
  const int queries = platform.tool().count("info");
  for (int quiet = 1; quiet < 10; ++quiet) tick();
  EXPECT_EQ(platform.tool().count("info"), queries);
  tick();
  EXPECT_EQ(platform.tool().count("info"), queries + 1);

  platform.tool().addImage(folder / "elsewhere.sparsebundle", "1234");
  platform.tool().attachExternally(folder / "elsewhere.sparsebundle");
  platform.mountWatcher().announceChange();
  platform.mountWatcher().announceChange();
  // The second change came while the first listing ran: one listing more, not one each.
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.tool().count("info") == queries + 3; }));
  ASSERT_TRUE(fakes::spinUntil([&] { return model.attachments()->size() == 2U; }));
  tick();
  EXPECT_EQ(platform.tool().count("info"), queries + 3);
}

// While a detach is held, a mount change and a tick list no vaults, though the tick still lists
// applications. Once the lock ends, the next tick makes up the listing: after becomes after+1.
TEST_F(MonitoringTest, DuringAVaultOperationTicksAndChangesListNothingAndTheNextTickDoes) {
  AppModel& model = startMonitored();
  const auto gate = platform.tool().holdNext("detach");
  fakes::Running locking(model.lock(vault));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  const int during = platform.tool().count("info");
  const int listed = platform.workspace().listCount();
  platform.mountWatcher().announceChange();
  platform.timers().fireRepeating();
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.workspace().listCount() > listed; }));
  EXPECT_EQ(platform.tool().count("info"), during);
  gate->release();
  EXPECT_TRUE(locking.result());

  const int after = platform.tool().count("info");
  tick();
  EXPECT_EQ(platform.tool().count("info"), after + 1);
}

// With the listing failing, attachments becomes empty and every tick lists again: q+2 after two
// ticks. The tick on which the listing works again makes q+3 and restores attachments. The tick
// after it lists nothing, so the count stays q+3.
TEST_F(MonitoringTest, EveryTickListsAgainWhileTheListCannotBeRead) {
  AppModel& model = startMonitored();
  tick();
  platform.tool().failVerb("info");
  platform.mountWatcher().announceChange();
  ASSERT_TRUE(fakes::spinUntil([&] { return !model.attachments(); }));
  const int queries = platform.tool().count("info");
  tick();
  tick();
  EXPECT_EQ(platform.tool().count("info"), queries + 2);
  platform.tool().failVerb("info", 0);
  tick();
  EXPECT_TRUE(model.attachments());
  tick();
  EXPECT_EQ(platform.tool().count("info"), queries + 3);
}

// A process whose launch was missed is found by the next tick and asked to quit once. The 1.5 s
// check then records a failure. Further ticks do not ask again while it runs. Its end clears the
// failure, and a new process with the same pid is asked again.
TEST_F(MonitoringTest, ATickAsksNewProcessesForgetsGoneOnesAndClearsFailures) {
  AppModel& model = startMonitored();
  const RunningApplication stubborn = platform.workspace().start(editor.id);  // launch notification missed
  platform.workspace().refuseQuit(stubborn);
  tick();
  EXPECT_EQ(platform.workspace().quitRequestCount(stubborn), 1);
  // Moves the fake timers past the 1.5 s check, which finds the process still running and records
  // the failure.
  platform.timers().advance(1500ms);
  EXPECT_EQ(model.restriction().appFailures(), QSet<QString>{editor.id});

  tick();  // still running, asked once only
  EXPECT_EQ(platform.workspace().quitRequestCount(stubborn), 1);
  EXPECT_EQ(model.restriction().appFailures(), QSet<QString>{editor.id});

  platform.workspace().terminate(stubborn);
  tick();
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());

  // A new process that got the same pid is a new process.
  const RunningApplication reused = platform.workspace().start(editor.id, stubborn.pid);
  tick();
  EXPECT_EQ(platform.workspace().quitRequestCount(reused), 1);
}

// An announced launch is asked to quit at once, without waiting for a tick.
TEST_F(MonitoringTest, ALaunchIsAskedToQuitAtOnce) {
  startMonitored();
  const RunningApplication launched = platform.workspace().start(editor.id);
  platform.workspace().announceLaunch(launched);
  EXPECT_EQ(platform.workspace().quitRequestCount(launched), 1);
}

// Five minutes means a lock at 300 s of idle time but not at 299.9. A later unlock with idle time
// still growing (600) is the same stretch, so it is not locked again. Idle time falling to 2
// starts a new stretch, and 300 then locks again without an alert.
TEST_F(MonitoringTest, TheIdleLockFiresOncePerStretchOfInactivity) {
  AppModel& model = startMonitored(5);
  platform.idleClock().setIdleSeconds(299.9);
  tick();
  EXPECT_TRUE(unlocked());

  platform.idleClock().setIdleSeconds(300);
  tick();
  EXPECT_FALSE(unlocked());

  unlockVault();  // the user came back through something that is not input, say
  platform.idleClock().setIdleSeconds(600);
  tick();
  tick();
  EXPECT_TRUE(unlocked());

  platform.idleClock().setIdleSeconds(2);  // input
  tick();
  platform.idleClock().setIdleSeconds(300);
  tick();
  EXPECT_FALSE(unlocked());
  EXPECT_FALSE(model.alert());
}

TEST_F(MonitoringTest, NoIdleLockWhenDisabledOrWithoutAnIdleSource) {
  // Idle minutes of 0 and of -1 both turn the idle lock off. A fresh platform and model are used
  // for each, and an externally attached vault stays attached even after 1e9 idle seconds.
  for (const int minutes : {0, -1}) {
    SCOPED_TRACE(minutes);
    fakes::FakePlatform fresh;
    Preferences preferences;
    const std::string path = folder / (minutes == 0 ? ".zero.sparsebundle" : ".negative.sparsebundle");
    fresh.tool().addImage(path, "1234");
    fresh.tool().attachExternally(path);
    preferences.vaults.push_back(Vault::make("V", path, std::nullopt));
    preferences.idleMinutes = minutes;
    seed(preferences);
    fresh.idleClock().setIdleSeconds(1e9);
    AppModel model(fresh.services(), settingsPath(), true);
    fresh.timers().fireRepeating();
    ASSERT_TRUE(fakes::spinUntil([&] { return fresh.idleClock().queryCount() > 0; }));
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(fresh.tool().isAttached(path));
  }

  startMonitored(5);
  // An idle clock that gives no value means no idle lock at all.
  platform.idleClock().setIdleSeconds(std::nullopt);
  tick();
  EXPECT_TRUE(unlocked());
}

TEST_F(MonitoringTest, AnIdleLockDueDuringAVaultOperationWaitsForTheNextTick) {
  AppModel& model = startMonitored(5);
  const std::string other = folder / ".Other.sparsebundle";
  platform.tool().addImage(other, "1234");
  const Vault second = Vault::make("Other", other, std::nullopt);

  // The idle lock is due, but the tick during the held unlock skips it and tries no lock-all, so
  // no busy alert appears. The next tick after the unlock locks.
  platform.idleClock().setIdleSeconds(400);
  const auto gate = platform.tool().holdNext("attach");
  fakes::Running unlocking(model.unlock(second, QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  const int queries = platform.idleClock().queryCount();
  platform.timers().fireRepeating();
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.idleClock().queryCount() > queries; }));
  EXPECT_TRUE(unlocked());
  EXPECT_FALSE(model.alert());  // no lockAll was tried, so no "busy"
  gate->release();
  ASSERT_TRUE(unlocking.result());

  tick();
  EXPECT_FALSE(unlocked());
}

// The idle lock's detach is held. Three further ticks still query the idle clock, but they list
// nothing and start no second lock-all. After release exactly one detach has run and the vault is
// locked.
TEST_F(MonitoringTest, TicksOverlappingALongIdleLockStartNoSecondOne) {
  AppModel& model = startMonitored(5);
  platform.idleClock().setIdleSeconds(300);
  const auto gate = platform.tool().holdNext("detach");
  platform.timers().fireRepeating();
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  ASSERT_TRUE(model.busy());

  const int infoQueries = platform.tool().count("info");
  for (int overlapping = 0; overlapping < 3; ++overlapping) {
    const int queries = platform.idleClock().queryCount();
    platform.timers().fireRepeating();
    ASSERT_TRUE(fakes::spinUntil([&] { return platform.idleClock().queryCount() > queries; }));
  }
  EXPECT_EQ(platform.tool().count("info"), infoQueries);  // no refresh while busy
  EXPECT_FALSE(model.alert());                            // and no second lockAll reporting busy
  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return !model.busy(); }));
  EXPECT_FALSE(unlocked());
  EXPECT_EQ(platform.tool().count("detach"), 1);
}

// Both absence locks put the app back behind its password. An idle lock with detach refused also
// alerts lockFailed and emits absenceLockFailed once. A sleep lock that works leaves no alert and
// no further signal.
TEST_F(MonitoringTest, IdleAndSleepLocksPutTheWindowBehindTheAppPasswordAndTellOfAFailure) {
  seedAppPassword();
  AppModel& model = startMonitored(5, true);
  const auto enterAppPassword = [&] {
    fakes::Running<void> unlocking(model.appPassword().unlockAtLaunch());
    EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
    unlocking.result();
    ASSERT_TRUE(model.appPassword().isAppUnlocked());
  };
  int failures = 0;
  QObject::connect(&model, &AppModel::absenceLockFailed, [&] { ++failures; });

  enterAppPassword();
  platform.tool().refuseDetach(vault.path);
  platform.idleClock().setIdleSeconds(300);
  tick();
  EXPECT_FALSE(model.appPassword().isAppUnlocked());
  EXPECT_EQ(model.alert(), TextKey::lockFailed);
  EXPECT_EQ(failures, 1);

  enterAppPassword();
  model.clearAlert();
  platform.tool().refuseDetach(vault.path, false);
  platform.sleepWatcher().announceSleep();
  ASSERT_TRUE(fakes::spinUntil([&] { return !platform.sleepWatcher().held(); }));
  EXPECT_FALSE(model.appPassword().isAppUnlocked());
  EXPECT_FALSE(unlocked());
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(failures, 1);
}

// With the sleep lock on, sleep is held from the start. A sleep ends the authorized sessions at
// once but keeps the hold until the lock has run, then releases it once. On wake the hold is taken
// again, and the vault unlocked in between is locked.
TEST_F(MonitoringTest, SleepWithTheSleepLockEndsSessionsLocksAndThenLetsSleepGoOn) {
  seedAppPassword();
  AppModel& model = startMonitored(5, true);
  EXPECT_TRUE(platform.sleepWatcher().held());
  fakes::Running launching(model.restriction().authorizeLaunch(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  launching.result();
  ASSERT_EQ(model.restriction().sessions(), QSet<QString>{editor.id});

  platform.sleepWatcher().announceSleep();
  EXPECT_TRUE(model.restriction().sessions().isEmpty());  // at once
  EXPECT_TRUE(platform.sleepWatcher().held());            // until the lock has finished
  ASSERT_TRUE(fakes::spinUntil([&] { return !platform.sleepWatcher().held(); }));
  EXPECT_FALSE(unlocked());
  EXPECT_EQ(platform.sleepWatcher().releaseCount(), 1);

  unlockVault();  // something was left open
  platform.sleepWatcher().announceWake();
  EXPECT_TRUE(platform.sleepWatcher().held());  // ready for the next sleep
  ASSERT_TRUE(fakes::spinUntil([&] { return !unlocked() && !model.busy(); }));
  EXPECT_TRUE(platform.sleepWatcher().held());
}

// A lock-all would refuse at once while another operation runs, and sleep would go on with the
// vaults open.
TEST_F(MonitoringTest, SleepDuringAVaultOperationWaitsForItAndThenLocksEverything) {
  // Two vaults, so that one can be unlocked while the other is being unlocked.
  Preferences preferences;
  vault = seedVault(preferences, "Docs");
  const Vault other = seedVault(preferences, "Other");
  seed(preferences);
  AppModel& model = start(true);
  ASSERT_TRUE(fakes::spinUntil([&model] { return model.attachments().has_value(); }));
  unlockVault();

  // A sleep during a held unlock keeps the hold. After release the unlock succeeds, then both
  // vaults are locked and only then is sleep let go. A sleep during a held lock-all is treated the
  // same, and neither case alerts busy.
  const auto attaching = platform.tool().holdNext("attach");
  fakes::Running unlocking(model.unlock(other, QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return attaching->entered(); }));
  platform.sleepWatcher().announceSleep();
  fakes::drainEvents();
  EXPECT_TRUE(platform.sleepWatcher().held()) << "sleep went on while a vault was being unlocked";
  attaching->release();
  EXPECT_TRUE(unlocking.result());
  ASSERT_TRUE(fakes::spinUntil([&] { return !platform.sleepWatcher().held(); }));
  EXPECT_FALSE(unlocked());
  EXPECT_FALSE(platform.tool().isAttached(other.path));
  EXPECT_NE(model.alert(), TextKey::busy);

  platform.sleepWatcher().announceWake();
  ASSERT_TRUE(fakes::spinUntil([&] { return !model.busy(); }));
  unlockVault();
  const auto detaching = platform.tool().holdNext("detach");
  fakes::Running locking(model.lockAll());  // from the tray, say
  ASSERT_TRUE(fakes::spinUntil([&] { return detaching->entered(); }));
  platform.sleepWatcher().announceSleep();
  fakes::drainEvents();
  EXPECT_TRUE(platform.sleepWatcher().held()) << "sleep went on while a lock-all ran";
  detaching->release();
  EXPECT_TRUE(locking.result());
  ASSERT_TRUE(fakes::spinUntil([&] { return !platform.sleepWatcher().held(); }));
  EXPECT_FALSE(unlocked());
  EXPECT_NE(model.alert(), TextKey::busy);
}

// A wake that comes while the sleep lock's detach is held leaves the hold taken once that lock
// ends, ready for the next sleep.
TEST_F(MonitoringTest, AWakeDuringTheSleepLockKeepsTheHoldForTheNextSleep) {
  startMonitored(5, true);
  const auto gate = platform.tool().holdNext("detach");
  platform.sleepWatcher().announceSleep();
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  platform.sleepWatcher().announceWake();  // the system slept anyway and is back
  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return !unlocked() && !model_->busy(); }));
  fakes::drainEvents();
  EXPECT_TRUE(platform.sleepWatcher().held());
}

// With the sleep lock off, no hold is ever taken, and sleep detaches nothing. A wake lists the
// vaults once.
TEST_F(MonitoringTest, WithoutTheSleepLockSleepDoesNothingAndWakeRefreshes) {
  AppModel& model = startMonitored(5, false);
  EXPECT_FALSE(platform.sleepWatcher().held());
  const int queries = platform.tool().count("info");
  platform.sleepWatcher().announceSleep();
  platform.sleepWatcher().announceWake();
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.tool().count("info") == queries + 1; }));
  fakes::drainEvents();
  EXPECT_TRUE(unlocked());
  EXPECT_EQ(platform.tool().count("detach"), 0);
  EXPECT_EQ(platform.sleepWatcher().holdCount(), 0);
  EXPECT_FALSE(model.alert());
}

// Turning the setting off drops the sleep hold at once, and turning it on takes the hold again.
TEST_F(MonitoringTest, TheSleepHoldFollowsTheSetting) {
  AppModel& model = startMonitored(5, true);
  EXPECT_TRUE(platform.sleepWatcher().held());
  model.setLockOnSleep(false);
  EXPECT_FALSE(platform.sleepWatcher().held());
  model.setLockOnSleep(true);
  EXPECT_TRUE(platform.sleepWatcher().held());
}

// Without monitoring there is no hold even with the setting on, and no repeating timer.
TEST_F(MonitoringTest, AnUnmonitoredModelNeverHoldsSleep) {
  AppModel& model = start(false);
  model.setLockOnSleep(true);
  EXPECT_EQ(platform.sleepWatcher().holdCount(), 0);
  EXPECT_TRUE(platform.timers().repeatingIntervals().empty());
}

// One screen locking gives one lock-all, even with the idle lock due as well. The tick that
// follows belongs to the same absence and adds no detach. After the screen opens and locks again,
// a second detach runs: 2 in all, with no alert.
TEST_F(MonitoringTest, EachScreenLockingLocksEverythingOnce) {
  AppModel& model = startMonitored();
  platform.idleClock().setIdleSeconds(600);  // the idle lock is due as well
  platform.screenLockWatcher().announceLocked();
  ASSERT_TRUE(fakes::spinUntil([&] { return !unlocked() && !model.busy(); }));
  tick();  // the same absence: no second lock-all
  EXPECT_EQ(platform.tool().count("detach"), 1);

  platform.screenLockWatcher().announceUnlocked();
  platform.idleClock().setIdleSeconds(1);
  unlockVault();
  platform.screenLockWatcher().announceLocked();
  ASSERT_TRUE(fakes::spinUntil([&] { return !unlocked() && !model.busy(); }));
  EXPECT_EQ(platform.tool().count("detach"), 2);
  EXPECT_FALSE(model.alert());
}

// With the screen lock off, a locking is ignored. Turning the setting on later does not act on
// that past locking.
TEST_F(MonitoringTest, WithoutTheScreenLockALockingChangesNothing) {
  AppModel& model = startMonitored(5, true, false);
  platform.screenLockWatcher().announceLocked();
  tick();
  EXPECT_TRUE(unlocked());
  model.setLockOnScreenLock(true);
  EXPECT_TRUE(model.preferences().lockOnScreenLock);
  tick();  // the locking came while it was off: nothing is left to do
  EXPECT_TRUE(unlocked());
}

// A screen locking during a held unlock waits for the next tick, which locks once; the tick after
// it does not lock again. A screen that locks and opens again before a tick is not locked late, so
// the first vault stays unlocked.
TEST_F(MonitoringTest, AScreenLockingDuringAVaultOperationWaitsForTheNextTick) {
  AppModel& model = startMonitored();
  const std::string other = folder / ".Other.sparsebundle";
  platform.tool().addImage(other, "1234");
  const Vault second = Vault::make("Other", other, std::nullopt);
  const auto gate = platform.tool().holdNext("attach");
  fakes::Running unlocking(model.unlock(second, QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));

  platform.screenLockWatcher().announceLocked();
  fakes::drainEvents();
  EXPECT_TRUE(unlocked());
  EXPECT_FALSE(model.alert());  // no lock-all was tried, so no "busy"
  gate->release();
  ASSERT_TRUE(unlocking.result());

  tick();
  EXPECT_FALSE(unlocked());
  EXPECT_EQ(platform.tool().count("detach"), 1);
  tick();  // handled: no second lock-all
  EXPECT_EQ(platform.tool().count("detach"), 1);

  // A screen that opens again before the next tick is not locked late.
  unlockVault();
  const auto held = platform.tool().holdNext("detach");
  fakes::Running locking(model.lock(second));
  ASSERT_TRUE(fakes::spinUntil([&] { return held->entered(); }));
  platform.screenLockWatcher().announceLocked();
  platform.screenLockWatcher().announceUnlocked();
  held->release();
  ASSERT_TRUE(locking.result());
  tick();
  EXPECT_TRUE(unlocked());
}

}  // namespace
}  // namespace corvina
