/*
 * Tests the restriction part of the model. This covers checking an app before it is restricted,
 * and adding or removing restricted apps behind the app password. It also covers asking running
 * instances to quit, marking apps that stay running as failures, and opening and ending sessions
 * through authorized launches. The single-sheet authentication flow and the launch unlock are
 * tested too. The fake catalog, workspace and timers record launches, quit requests and pending
 * sleeps, and time moves only when a test advances it. That lets the 1000ms resend and the 1500ms
 * failure check be hit to the exact millisecond.
 */
#include "ModelTest.h"

#include <filesystem>
#include <fstream>

namespace corvina {
namespace {

using lockcore::TextKey;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class RestrictionTest : public ModelTest {
protected:
  // Seeds the password store and the preferences before start(), so the model reads both while it
  // starts.
  AppModel& startWithPassword(const QList<RestrictedApp>& apps = {}) {
    seedAppPassword();
    Preferences preferences;
    preferences.apps = apps;
    seed(preferences);
    return start();
  }
};

// Every refused path must return no candidate and raise appUnavailable. The accepted entry must
// come back described but not yet stored.
TEST_F(RestrictionTest, CandidateRefusesWhatCannotBeRestricted) {
  Preferences preferences;
  preferences.apps.append(restrictable(QStringLiteral("Listed")));
  seed(preferences);
  AppModel& model = start();

  const std::string plainFile = folder / "not-executable";
  std::ofstream(plainFile) << "data";
  // Owner read and write only, with no execute bit, for the "executable without x bits" case.
  fs::permissions(plainFile, fs::perms::owner_read | fs::perms::owner_write);
  platform.catalog().addSessionComponent(QStringLiteral("org.example.Shell.desktop"));

  // Registers a catalog entry whose display name is "X" and returns its path, so each table row
  // sets up its own entry inline.
  const auto entry = [&](const QString& path, const QString& identifier, std::optional<QString> executable) {
    platform.catalog().addEntry(ApplicationEntry{.path = path,
                                                 .identifier = identifier,
                                                 .name = QStringLiteral("X"),
                                                 .iconName = {},
                                                 .executable = std::move(executable)});
    return path;
  };
  const QString sh = QStringLiteral("/bin/sh");
  // Refusals cover the path (must end in lower-case ".desktop" with something before it), the
  // entry (must exist with a non-empty identifier), and the executable (must be named, exist, be
  // executable and not be a folder). They also cover the app's own identifier, session components,
  // and apps already in the list.
  const std::vector<std::pair<const char*, QString>> refused = {
      {"another extension", entry(QStringLiteral("/apps/x.app"), QStringLiteral("x.desktop"), sh)},
      {"extension in another case", entry(QStringLiteral("/apps/x.Desktop"), QStringLiteral("x.desktop"), sh)},
      {"only an extension", entry(QStringLiteral("/apps/.desktop"), QStringLiteral("x.desktop"), sh)},
      {"no readable entry", QStringLiteral("/apps/unknown.desktop")},
      {"no identifier", entry(QStringLiteral("/apps/noid.desktop"), QStringLiteral(""), sh)},
      {"no executable", entry(QStringLiteral("/apps/noexec.desktop"), QStringLiteral("noexec.desktop"), std::nullopt)},
      {"executable missing", entry(QStringLiteral("/apps/gone.desktop"), QStringLiteral("gone.desktop"),
                                   QStringLiteral("/nonexistent/tool"))},
      {"executable without x bits", entry(QStringLiteral("/apps/plain.desktop"), QStringLiteral("plain.desktop"),
                                          QString::fromStdString(plainFile))},
      {"executable is a folder",
       entry(QStringLiteral("/apps/folder.desktop"), QStringLiteral("folder.desktop"), QStringLiteral("/usr/bin"))},
      {"Tessary itself", entry(QStringLiteral("/apps/self.desktop"), platform.catalog().ownIdentifier(), sh)},
      {"a session component",
       entry(QStringLiteral("/apps/shell.desktop"), QStringLiteral("org.example.Shell.desktop"), sh)},
      {"already restricted", model.preferences().apps.front().path},
  };
  for (const auto& [description, path] : refused) {
    SCOPED_TRACE(description);
    // Each case starts with no alert, so an alert left over from an earlier case cannot satisfy
    // the check.
    model.clearAlert();
    EXPECT_FALSE(model.restriction().candidate(path));
    EXPECT_EQ(model.alert(), TextKey::appUnavailable);
  }

  model.clearAlert();
  platform.catalog().addEntry(ApplicationEntry{.path = QStringLiteral("/apps/org.example.Notes.desktop"),
                                               .identifier = QStringLiteral("org.example.Notes.desktop"),
                                               .name = QStringLiteral("My.desktop Notes.desktop"),
                                               .iconName = QStringLiteral("notes"),
                                               .executable = sh});
  const auto accepted = model.restriction().candidate(QStringLiteral("/apps/org.example.Notes.desktop"));
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->id, QStringLiteral("org.example.Notes.desktop"));
  EXPECT_EQ(accepted->name, QStringLiteral("My Notes"));
  EXPECT_EQ(accepted->path, QStringLiteral("/apps/org.example.Notes.desktop"));
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(model.preferences().apps.size(), 1);  // nothing stored yet
}

TEST_F(RestrictionTest, AddingAsksForThePasswordThenQuitsRunningInstances) {
  AppModel& model = startWithPassword();
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  const RunningApplication first = platform.workspace().start(editor.id);
  const RunningApplication second = platform.workspace().start(editor.id);
  const RunningApplication other = platform.workspace().start(QStringLiteral("org.example.Other.desktop"));

  fakes::Running adding(model.restriction().addApp(editor));
  // A wrong password reports incorrectPassword and keeps the same sheet open, so the second answer
  // completes the one addApp call.
  EXPECT_EQ(answerAuthentication(QStringLiteral("1111")), TextKey::incorrectPassword);
  EXPECT_TRUE(model.appPassword().authenticationRequest());  // the sheet stays for another try
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  adding.result();

  EXPECT_FALSE(model.appPassword().authenticationRequest());
  EXPECT_EQ(model.preferences().apps, QList<RestrictedApp>{editor});
  // Both instances of the added app get exactly one quit request, and the unrelated app gets none.
  EXPECT_EQ(platform.workspace().quitRequestCount(first), 1);
  EXPECT_EQ(platform.workspace().quitRequestCount(second), 1);
  EXPECT_EQ(platform.workspace().quitRequestCount(other), 0);
  EXPECT_EQ(platform.workspace().restrictedEntries().size(), 1);
  // The list is written to disk only after flushSettings completes, so the check on the file has
  // to come after it.
  fakes::finish(model.flushSettings());
  EXPECT_NE(fileContent(settingsPath()).find("org.example.Editor.desktop"), std::string::npos);
}

TEST_F(RestrictionTest, NothingIsAddedWithoutASuccessfulAuthentication) {
  {
    // With no password set, addApp refuses at once with setAppPasswordFirst and opens no sheet.
    AppModel& model = start();  // no app password yet
    fakes::finish(model.restriction().addApp(restrictable(QStringLiteral("Editor"))));
    EXPECT_EQ(model.alert(), TextKey::setAppPasswordFirst);
    EXPECT_FALSE(model.appPassword().authenticationRequest());
    EXPECT_TRUE(model.preferences().apps.isEmpty());
  }
  seedAppPassword();
  // The same model is reused; the password seeded after it started is expected to be picked up, so
  // this time addApp opens a sheet.
  AppModel& model = *model_;
  model.clearAlert();
  fakes::Running adding(model.restriction().addApp(restrictable(QStringLiteral("Editor"))));
  // Cancelling the sheet adds nothing and raises no alert, so a cancel is not reported as an
  // error.
  cancelAuthentication();
  adding.result();
  EXPECT_TRUE(model.preferences().apps.isEmpty());
  EXPECT_FALSE(model.alert());
}

TEST_F(RestrictionTest, AnUnreadablePasswordStoreStopsTheOperation) {
  AppModel& model = start();
  fs::create_directories(appPasswordPath().parent_path());
  // The store is damaged after start, so the failure can only come from removeApp reading it, and
  // it stops before any sheet opens.
  std::ofstream(appPasswordPath()) << "{\"broken\":";
  fakes::finish(model.restriction().removeApp(restrictable(QStringLiteral("Editor"))));
  EXPECT_EQ(model.alert(), TextKey::credentialUnavailable);
  EXPECT_FALSE(model.appPassword().authenticationRequest());
}

TEST_F(RestrictionTest, AddingWhileTheSettingsAreUnusableDoesNothing) {
  seedAppPassword();
  // A settings file whose root is an array, which preferencesFromJson refuses. The model starts
  // with unusable settings.
  seedRaw("[]");
  AppModel& model = start();
  // Clears the alert raised while loading, so the check below sees only what addApp itself does:
  // it returns silently with no sheet and no change.
  model.clearAlert();
  fakes::finish(model.restriction().addApp(restrictable(QStringLiteral("Editor"))));
  EXPECT_FALSE(model.appPassword().authenticationRequest());
  EXPECT_FALSE(model.alert());
  EXPECT_TRUE(model.preferences().apps.isEmpty());
}

TEST_F(RestrictionTest, RemovingForgetsTheRecordItsSessionAndItsFailures) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  const RestrictedApp notes = restrictable(QStringLiteral("Notes"));
  AppModel& model = startWithPassword({editor, notes});
  const RunningApplication stubborn = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(stubborn);
  model.restriction().enforce(stubborn);
  // 1500ms after the request, the refused process has been marked as a failure of its app.
  platform.timers().advance(1500ms);
  ASSERT_TRUE(model.restriction().appFailures().contains(editor.id));
  // A second process is enforced, which schedules another check that will come due after the
  // removal.
  const RunningApplication relaunched = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(relaunched);
  model.restriction().enforce(relaunched);

  fakes::Running removing(model.restriction().removeApp(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  removing.result();
  EXPECT_EQ(model.preferences().apps, QList<RestrictedApp>{notes});
  // Removing an app drops its list entry, any failure mark and any open session in one step.
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
  EXPECT_TRUE(model.restriction().sessions().isEmpty());

  // The check of a quit request made before the removal marks nothing when it comes due.
  platform.timers().advance(1500ms);
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
}

TEST_F(RestrictionTest, EachProcessIsAskedToQuitOnce) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  Preferences preferences;
  preferences.apps.append(editor);
  seed(preferences);
  start(true);
  const RunningApplication first = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(first);
  const RunningApplication unidentified = platform.workspace().start(std::nullopt);
  const RunningApplication unrestricted = platform.workspace().start(QStringLiteral("org.example.Other.desktop"));

  // Three rounds of repeated launch and activation notices for the same processes must still give
  // at most one request per process. A process with no identifier and an unrestricted app are
  // never asked.
  for (int round = 0; round < 3; ++round) {
    platform.workspace().announceLaunch(first);
    platform.workspace().announceActivation(first);
    platform.workspace().announceLaunch(unidentified);
    platform.workspace().announceActivation(unrestricted);
  }
  // The listing count before the repeating timer fires. The wait below proves the periodic scan
  // listed the processes again, and that the scan did not repeat the quit request either.
  const int listed = platform.workspace().listCount();
  platform.timers().fireRepeating();
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.workspace().listCount() > listed; }));
  EXPECT_EQ(platform.workspace().quitRequestCount(first), 1);
  EXPECT_EQ(platform.workspace().quitRequests().size(), 1);

  // A relaunch is a new process and is asked again.
  platform.workspace().terminate(first);
  // After the first process ends, a new process with the same app id counts as new. Its launch
  // notice alone triggers one request.
  const RunningApplication relaunched = platform.workspace().start(editor.id);
  platform.workspace().announceLaunch(relaunched);
  EXPECT_EQ(platform.workspace().quitRequestCount(relaunched), 1);
}

TEST_F(RestrictionTest, AnAppStillRunningAfterTheRequestIsAFailure) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  AppModel& model = startWithPassword({editor});
  const RunningApplication stubborn = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(stubborn);
  // This one quits when asked, so only the stubborn process can produce the failure mark.
  const RunningApplication obedient = platform.workspace().start(editor.id);

  model.restriction().enforce(stubborn);
  model.restriction().enforce(obedient);
  // The mark appears at exactly 1500ms, not at 1499, and it is kept per app id, not per process.
  platform.timers().advance(1499ms);
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
  platform.timers().advance(1ms);
  EXPECT_EQ(model.restriction().appFailures(), QSet<QString>{editor.id});

  // An authorized launch clears the failure mark.
  fakes::Running launching(model.restriction().authorizeLaunch(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  launching.result();
  EXPECT_TRUE(model.restriction().sessions().contains(editor.id));
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
}

TEST_F(RestrictionTest, WhatTheRequestMayNotHaveReachedIsAskedOnceMoreBeforeARefusalCounts) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  AppModel& model = startWithPassword({editor});
  // Still starting when asked: its window could not act on the request yet.
  const RunningApplication starting = platform.workspace().start(editor.id);
  // addLateWindow is set on this process and on the stubborn one below, but not on the obedient
  // one. The resend at 1000ms then reaches only these two: the obedient process has already quit,
  // and the two late-window processes are still running.
  platform.workspace().addLateWindow(starting);
  const RunningApplication stubborn = platform.workspace().start(editor.id);
  platform.workspace().addLateWindow(stubborn);
  platform.workspace().refuseQuit(stubborn);
  const RunningApplication obedient = platform.workspace().start(editor.id);

  for (const RunningApplication& application : {starting, stubborn, obedient}) model.restriction().enforce(application);
  platform.timers().advance(999ms);
  EXPECT_TRUE(platform.workspace().repeatedQuitRequests().isEmpty());
  platform.timers().advance(1ms);
  // Only what is still running is asked again, once.
  EXPECT_EQ(platform.workspace().repeatedQuitRequests(), (QList<RunningApplication>{starting, stubborn}));
  // The process that was still starting quits on the second request, so only the stubborn one is
  // left for the 1500ms check.
  EXPECT_TRUE(platform.workspace().isTerminated(starting));
  platform.timers().advance(499ms);
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
  platform.timers().advance(1ms);
  EXPECT_EQ(model.restriction().appFailures(), QSet<QString>{editor.id});
  platform.timers().advance(3000ms);
  // After 3000ms more there are still only two resends and one first request to the stubborn
  // process, so each process is asked again at most once.
  EXPECT_EQ(platform.workspace().repeatedQuitRequests().size(), 2);
  EXPECT_EQ(platform.workspace().quitRequestCount(stubborn), 1);
}

TEST_F(RestrictionTest, NothingIsAskedAgainOnceASessionOpened) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  AppModel& model = startWithPassword({editor});
  const RunningApplication running = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(running);
  model.restriction().enforce(running);
  // Opening a session before the 1000ms and 1500ms checks come due cancels both. No resend happens
  // and no failure is marked.
  fakes::Running launching(model.restriction().authorizeLaunch(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  launching.result();
  platform.timers().advance(1500ms);
  EXPECT_TRUE(platform.workspace().repeatedQuitRequests().isEmpty());
  EXPECT_TRUE(model.restriction().appFailures().isEmpty());
}

TEST_F(RestrictionTest, OnlyOneAuthenticationWaitsAtATime) {
  AppModel& model = startWithPassword();
  fakes::Running first(model.appPassword().authenticate());
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().authenticationRequest().has_value(); }));
  const AuthenticationRequest request = *model.appPassword().authenticationRequest();

  // A second authenticate while one sheet is waiting returns false at once. It keeps the first
  // request untouched and raises no alert.
  EXPECT_FALSE(fakes::finish(model.appPassword().authenticate()));
  EXPECT_EQ(model.appPassword().authenticationRequest(), request);  // no second sheet
  EXPECT_FALSE(model.alert());

  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  EXPECT_TRUE(first.result());
}

TEST_F(RestrictionTest, LateAndRepeatedAnswersAreIgnored) {
  AppModel& model = startWithPassword();
  fakes::Running first(model.appPassword().authenticate());
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().authenticationRequest().has_value(); }));
  const lockcore::Uuid firstId = model.appPassword().authenticationRequest()->id;
  // The first finish for an id decides the outcome; the later confirmation with the same id
  // changes nothing.
  model.appPassword().finishAuthentication(firstId, false);
  model.appPassword().finishAuthentication(firstId, true);  // the first answer wins
  EXPECT_FALSE(first.result());

  fakes::Running second(model.appPassword().authenticate());
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().authenticationRequest().has_value(); }));
  // Each request gets a fresh id, which is how answers meant for an old sheet are told apart.
  EXPECT_NE(model.appPassword().authenticationRequest()->id, firstId);
  // The old sheet answers late: its confirmation is refused, its cancel is ignored.
  EXPECT_EQ(fakes::finish(model.appPassword().submitAuthentication(firstId, kAppPassword)), TextKey::authFailed);
  model.appPassword().finishAuthentication(firstId, false);
  EXPECT_TRUE(model.appPassword().authenticationRequest());
  fakes::drainEvents();
  // After the stale answers and a full drain of events, the second request is still waiting for
  // its own answer.
  EXPECT_FALSE(second.done());

  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  EXPECT_TRUE(second.result());
}

TEST_F(RestrictionTest, AnAnswerArrivingWhileTheSheetIsVerifyingIsTheOnlyOneCounted) {
  AppModel& model = startWithPassword();
  fakes::Running waiting(model.appPassword().authenticate());
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().authenticationRequest().has_value(); }));
  const lockcore::Uuid id = model.appPassword().authenticationRequest()->id;
  fakes::Running submitting(model.appPassword().submitAuthentication(id, kAppPassword));
  // The cancel arrives while the password is still being checked. It decides the outcome:
  // authenticate yields false and the request is gone, while the submit itself still reports no
  // error.
  model.appPassword().finishAuthentication(id, false);  // cancelled while the password is being checked
  EXPECT_EQ(submitting.result(), std::nullopt);
  EXPECT_FALSE(waiting.result());
  EXPECT_FALSE(model.appPassword().authenticationRequest());
}

TEST_F(RestrictionTest, AnAuthorizedLaunchOpensASessionFirst) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  AppModel& model = startWithPassword({editor});
  fakes::Running launching(model.restriction().authorizeLaunch(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  launching.result();
  // The launch goes through the catalog by the recorded path, and the session is open once
  // authorizeLaunch completes.
  EXPECT_EQ(platform.catalog().launches(), QStringList{editor.path});
  EXPECT_EQ(model.restriction().sessions(), QSet<QString>{editor.id});

  // The launched process is left alone.
  const RunningApplication launched = platform.workspace().start(editor.id);
  model.restriction().enforce(launched);
  EXPECT_EQ(platform.workspace().quitRequestCount(launched), 0);
  EXPECT_FALSE(model.alert());
}

TEST_F(RestrictionTest, ALaunchThatCannotHappenReportsAppFailed) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  const RestrictedApp moved = restrictable(QStringLiteral("Moved"));
  const RestrictedApp replaced = restrictable(QStringLiteral("Replaced"));
  AppModel& model = startWithPassword({editor, moved, replaced});
  // Two ways a recorded app can no longer be launched. The entry for moved is removed, and the
  // entry for replaced now has a different identifier than its record.
  platform.catalog().removeEntry(moved.path);
  platform.catalog().addEntry(ApplicationEntry{.path = replaced.path,
                                               .identifier = QStringLiteral("org.example.Impostor.desktop"),
                                               .name = QStringLiteral("Replaced"),
                                               .iconName = {},
                                               .executable = QStringLiteral("/bin/sh")});
  // Even editor, whose entry is intact, now fails at the platform launch itself.
  platform.catalog().setLaunchSucceeds(false);

  for (const RestrictedApp& app : {moved, replaced, editor}) {
    SCOPED_TRACE(app.name.toStdString());
    model.clearAlert();
    fakes::Running launching(model.restriction().authorizeLaunch(app));
    EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
    launching.result();
    EXPECT_EQ(model.alert(), TextKey::appFailed);
    EXPECT_TRUE(model.restriction().sessions().isEmpty());
  }
  // Only editor reached the launch call, so the removed entry and the changed identifier are
  // refused before anything is launched.
  EXPECT_EQ(platform.catalog().launches(), QStringList{editor.path});
}

TEST_F(RestrictionTest, EndingASessionAsksAgainAndReportsARefusal) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  AppModel& model = startWithPassword({editor});
  fakes::Running launching(model.restriction().authorizeLaunch(editor));
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  launching.result();
  const RunningApplication running = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(running);

  fakes::Running ending(model.restriction().endSession(editor));
  // Ending a session removes it and sends a quit request at once, before the wait below.
  EXPECT_TRUE(model.restriction().sessions().isEmpty());
  EXPECT_EQ(platform.workspace().quitRequestCount(running), 1);
  // Waits until both sleeps the ending path schedules are pending, so that advancing 1600ms passes
  // all of them.
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.timers().pendingSleeps() == 2; }));
  platform.timers().advance(1600ms);
  ending.result();
  // A process that is still running after the wait is reported as appRefused.
  EXPECT_EQ(model.alert(), TextKey::appRefused);

  // Ending again asks the same process once more.
  model.clearAlert();
  // The process now quits when asked. Ending again sends a second request to the same process, and
  // nothing is reported.
  platform.workspace().refuseQuit(running, false);
  fakes::Running again(model.restriction().endSession(editor));
  EXPECT_EQ(platform.workspace().quitRequestCount(running), 2);
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.timers().pendingSleeps() > 0; }));
  platform.timers().advance(1600ms);
  again.result();
  EXPECT_FALSE(model.alert());
}

TEST_F(RestrictionTest, LaunchUnlockPassesWithoutAnAppPassword) {
  AppModel& model = start();
  // With no app password the launch unlock succeeds without opening any sheet.
  fakes::finish(model.appPassword().unlockAtLaunch());
  EXPECT_TRUE(model.appPassword().isAppUnlocked());
  EXPECT_FALSE(model.appPassword().authenticationRequest());
}

TEST_F(RestrictionTest, LaunchUnlockWaitsForTheStatusThenAsks) {
  seedAppPassword();
  // Built directly, so the credential status has not loaded yet when the unlock starts.
  model_ = std::make_unique<AppModel>(platform.services(), settingsPath(), false);
  AppModel& model = *model_;
  ASSERT_FALSE(model.appPassword().credentialStatusLoaded());
  fakes::Running unlocking(model.appPassword().unlockAtLaunch());
  // No sheet opens at first; the unlock waits for the status. cancelAuthentication then answers
  // the sheet that opens once the status is known.
  EXPECT_FALSE(model.appPassword().authenticationRequest());
  cancelAuthentication();
  unlocking.result();
  EXPECT_TRUE(model.appPassword().credentialStatusLoaded());
  EXPECT_FALSE(model.appPassword().isAppUnlocked());

  // A cancelled unlock leaves the app locked, and unlockAtLaunch can be called again; the correct
  // password then unlocks.
  fakes::Running retry(model.appPassword().unlockAtLaunch());
  EXPECT_EQ(answerAuthentication(kAppPassword), std::nullopt);
  retry.result();
  EXPECT_TRUE(model.appPassword().isAppUnlocked());
}

TEST_F(RestrictionTest, LaunchUnlockKeepsWaitingWhileTheStatusCannotBeRead) {
  // A folder where the store file should be makes the status unreadable, so it never counts as
  // loaded.
  fs::create_directories(appPasswordPath());  // a folder where the file should be
  AppModel& model = start();
  EXPECT_EQ(model.alert(), TextKey::credentialUnavailable);
  fakes::Running unlocking(model.appPassword().unlockAtLaunch());
  fakes::drainEvents();
  // The unlock neither completes nor opens a sheet while the status cannot be read. It keeps
  // waiting instead of letting the app through.
  EXPECT_FALSE(unlocking.done());
  EXPECT_FALSE(model.appPassword().isAppUnlocked());
  EXPECT_FALSE(model.appPassword().authenticationRequest());
}

}  // namespace
}  // namespace corvina
