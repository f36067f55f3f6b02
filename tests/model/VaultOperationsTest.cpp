/*
 * Exercises the application model's vault operations (refresh, unlock, lock, import, create,
 * remove, delete, open, password change and lock-all) against the fake disk-image tool, file
 * viewer, timers and workspace that ModelTest's platform provides. Each test seeds a Preferences
 * record, starts the model, and then drives its asynchronous calls either to the end with
 * fakes::finish or part way with fakes::Running. It then checks the vault states, the single alert
 * key, the busy flag, the saved preferences and the exact tool invocations. Gates from holdNext
 * pause one tool verb midway so that tests can start a second operation while the first is still
 * running.
 */
#include "ModelTest.h"

#include <filesystem>
#include <fstream>

namespace corvina {
namespace {

using lockcore::PasswordKind;
using lockcore::TextKey;
using lockcore::Vault;
namespace fs = std::filesystem;

// Fixture whose vaults member is filled in the same order as the names passed to startWith, so
// vaults[i] is the i-th name.
class VaultOperationsTest : public ModelTest {
protected:
  // A model with the vaults registered, the first refresh done.
  AppModel& startWith(std::initializer_list<const char*> names) {
    // Every vault is added to this record before seed writes it, because start loads the settings
    // only once.
    Preferences preferences;
    for (const char* name : names) vaults.push_back(seedVault(preferences, name));
    seed(preferences);
    AppModel& model = start();
    // The first refresh runs here so that every test begins with states already read from the
    // tool.
    fakes::finish(model.refresh());
    return model;
  }

  std::vector<Vault> vaults;
};

TEST_F(VaultOperationsTest, StateFollowsTheAttachmentListAndTheDisk) {
  AppModel& model = startWith({"Docs", "Photos", "Gone"});
  // A registered image that is not attached reads as locked.
  EXPECT_EQ(model.state(vaults[0]), VaultState::locked);
  // An attachment made outside the model shows up only after the next refresh.
  platform.tool().attachExternally(vaults[1].path);
  fs::remove_all(vaults[2].path);
  fakes::finish(model.refresh());
  EXPECT_EQ(model.state(vaults[0]), VaultState::locked);
  EXPECT_EQ(model.state(vaults[1]), VaultState::unlocked);
  EXPECT_EQ(model.state(vaults[2]), VaultState::missing);

  // Once the listing fails, attachments() is empty, and that turns every vault, even the missing
  // one, into unknown.
  platform.tool().failVerb("info");
  fakes::finish(model.refresh());
  EXPECT_FALSE(model.attachments());
  for (const Vault& vault : vaults) EXPECT_EQ(model.state(vault), VaultState::unknown);
  EXPECT_FALSE(model.alert());  // a failed refresh is never reported
}

TEST_F(VaultOperationsTest, ARefreshThatStartedEarlierNeverOverwritesALaterOne) {
  AppModel& model = startWith({"Docs"});
  // The gate pauses the first "info" run inside the tool, after it has already seen the vault as
  // not attached.
  const auto older = platform.tool().holdNext("info");
  fakes::Running first(model.refresh());
  ASSERT_TRUE(fakes::spinUntil([&] { return older->entered(); }));  // its answer, "locked", is fixed now

  platform.tool().attachExternally(vaults[0].path);
  // The newer refresh runs to the end while the older one is still held.
  fakes::finish(model.refresh());
  EXPECT_EQ(model.state(vaults[0]), VaultState::unlocked);

  // Releasing the held run lets its stale answer arrive last, yet the state must stay as the newer
  // refresh left it.
  older->release();
  first.result();
  EXPECT_EQ(model.state(vaults[0]), VaultState::unlocked);
}

TEST_F(VaultOperationsTest, UnlockAndLockDriveTheToolAndRefresh) {
  AppModel& model = startWith({"Docs"});
  int busyChanges = 0;
  QObject::connect(&model, &AppModel::busyChanged, [&] { ++busyChanges; });

  EXPECT_TRUE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  EXPECT_EQ(model.state(vaults[0]), VaultState::unlocked);
  EXPECT_FALSE(model.busy());
  // Two changes: one when the unlock starts and one when it ends.
  EXPECT_EQ(busyChanges, 2);
  // The password went to the tool on standard input only, ended by a zero byte.
  for (const auto& invocation : platform.tool().invocations()) {
    for (const std::string& argument : invocation.arguments) {
      EXPECT_EQ(argument.find("1234"), std::string::npos);
    }
  }
  const auto attach = platform.tool().invocations();
  const auto found = std::ranges::find_if(attach, [](const auto& invocation) { return invocation.verb() == "attach"; });
  ASSERT_NE(found, attach.end());
  // The bytes are the password followed by one zero byte, so "1234" becomes five bytes.
  EXPECT_EQ(found->input, (std::vector<std::uint8_t>{'1', '2', '3', '4', 0}));

  // Locking detaches the image and refreshes, so the state goes back to locked.
  EXPECT_TRUE(fakes::finish(model.lock(vaults[0])));
  EXPECT_EQ(model.state(vaults[0]), VaultState::locked);
  EXPECT_FALSE(model.alert());
}

TEST_F(VaultOperationsTest, FailuresBecomeTheOperationsOneKey) {
  AppModel& model = startWith({"Docs"});
  // The seeded images take "1234", so "9999" is turned down and mapped to its own key rather than
  // the general one.
  EXPECT_FALSE(fakes::finish(model.unlock(vaults[0], QStringLiteral("9999"))));
  EXPECT_EQ(model.alert(), TextKey::incorrectPassword);
  EXPECT_FALSE(model.busy());
  EXPECT_EQ(model.state(vaults[0]), VaultState::locked);

  // Any other failure of the tool keeps the general message.
  model.clearAlert();
  platform.tool().failVerb("attach");
  EXPECT_FALSE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  EXPECT_EQ(model.alert(), TextKey::operationFailed);
  // Called with 0 so that attach works again for the cases below, as the later successful unlock
  // relies on.
  platform.tool().failVerb("attach", 0);

  // A tool that reports success without attaching anything.
  model.clearAlert();
  platform.tool().attachWithoutEffect();
  EXPECT_FALSE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  EXPECT_EQ(model.alert(), TextKey::operationFailed);
  platform.tool().attachWithoutEffect(false);

  ASSERT_TRUE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  // A refused detach keeps the vault unlocked and gives the lock-specific key.
  platform.tool().refuseDetach(vaults[0].path);
  EXPECT_FALSE(fakes::finish(model.lock(vaults[0])));
  EXPECT_EQ(model.alert(), TextKey::lockFailed);
  EXPECT_EQ(model.state(vaults[0]), VaultState::unlocked);

  // A tool that cannot even start: every state is unknown, and locking fails.
  model.clearAlert();
  // With no tool at all, the refresh after the lock cannot list anything, so the state turns
  // unknown and busy is still cleared.
  platform.tool().failToStart();
  EXPECT_FALSE(fakes::finish(model.lock(vaults[0])));
  EXPECT_EQ(model.alert(), TextKey::lockFailed);
  EXPECT_EQ(model.state(vaults[0]), VaultState::unknown);
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, UnlockingAVaultWhoseImageIsGoneSaysSo) {
  AppModel& model = startWith({"Docs"});
  // The image goes away after the last refresh, and the unlock itself notices and reports the
  // vault as missing.
  fs::remove_all(vaults[0].path);
  EXPECT_FALSE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  EXPECT_EQ(model.alert(), TextKey::vaultMissing);
}

TEST_F(VaultOperationsTest, ABusyModelRefusesSilently) {
  AppModel& model = startWith({"Docs", "Photos"});
  // The first unlock is held inside attach, which keeps the model busy for every call below.
  const auto gate = platform.tool().holdNext("attach");
  fakes::Running running(model.unlock(vaults[0], QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  ASSERT_TRUE(model.busy());

  // Each call is refused without setting an alert: the bool calls return false, the password
  // change returns the busy key, and delete and import do nothing.
  EXPECT_FALSE(fakes::finish(model.unlock(vaults[1], QStringLiteral("1234"))));
  EXPECT_FALSE(fakes::finish(model.lock(vaults[1])));
  fakes::finish(model.deleteVault(vaults[1]));
  fakes::finish(model.importVault(QString::fromStdString(folder / "other.sparsebundle")));
  EXPECT_FALSE(
      fakes::finish(model.createVault(QString::fromStdString(folder / "new.sparsebundle"), QStringLiteral("New"), 1,
                                      QStringLiteral("1234"), PasswordKind::digits)));
  EXPECT_EQ(fakes::finish(model.changeVaultPassword(vaults[1], CurrentPasswordText(QStringLiteral("1234")),
                                                    NewPasswordText(QStringLiteral("5678")), PasswordKind::digits)),
            TextKey::busy);
  EXPECT_FALSE(model.alert());
  EXPECT_TRUE(model.busy());
  // Proof that the refused delete and import had no effect on disk or in the settings.
  EXPECT_TRUE(fs::exists(vaults[1].path));
  EXPECT_EQ(model.preferences().vaults.size(), 2U);

  // After release, the held unlock completes normally and busy clears.
  gate->release();
  EXPECT_TRUE(running.result());
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, ImportRegistersAnEncryptedImageUnderItsFileName) {
  AppModel& model = start();
  const std::string path = folder / "Archive 2024.sparsebundle";
  // Registers an encrypted image in the fake tool whose password is "1234".
  platform.tool().addImage(path, "1234");
  fakes::finish(model.importVault(QString::fromStdString(path)));
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  const Vault& vault = model.preferences().vaults.front();
  // The name is the file name without its ".sparsebundle" ending, spaces kept.
  EXPECT_EQ(vault.name, "Archive 2024");
  EXPECT_EQ(vault.path, path);
  // Import cannot know the password kind, so it stays empty.
  EXPECT_FALSE(vault.passwordKind);
  // Import ends with a refresh, so attachments are known afterwards.
  EXPECT_TRUE(model.attachments());
  EXPECT_FALSE(model.busy());
  // The settings are written out only after flushSettings, which is why the file is read
  // afterwards.
  fakes::finish(model.flushSettings());
  EXPECT_NE(fileContent(settingsPath()).find("Archive 2024"), std::string::npos);
}

TEST_F(VaultOperationsTest, ImportingTheSameImageTwiceEvenThroughALinkIsADuplicate) {
  AppModel& model = startWith({"Docs"});
  const fs::path link = folder.path() / "link";
  // The link points to the folder holding the seeded image, so the path below names the same image
  // by a different route.
  fs::create_directory_symlink(fs::path(vaults[0].path).parent_path(), link);
  const int before = static_cast<int>(platform.tool().invocations().size());
  fakes::finish(model.importVault(QString::fromStdString((link / ".Docs.sparsebundle").string())));
  EXPECT_EQ(model.alert(), TextKey::duplicate);
  // Duplicates are found from the paths alone, before any tool run.
  EXPECT_EQ(static_cast<int>(platform.tool().invocations().size()), before);  // nothing was asked
  EXPECT_EQ(model.preferences().vaults.size(), 1U);
}

TEST_F(VaultOperationsTest, ImportingWhatIsNotAnEncryptedImageChangesNothing) {
  AppModel& model = start();
  const std::string plain = folder / "plain.sparsebundle";
  // false registers an image without encryption.
  platform.tool().addImage(plain, "1234", false);
  const std::string folderOnly = folder / "folder";
  fs::create_directory(folderOnly);
  // Both a plain image and an ordinary folder must give importedError, leave the settings
  // untouched and skip the refresh.
  for (const std::string& path : {plain, folderOnly}) {
    model.clearAlert();
    const int infoQueries = platform.tool().count("info");
    fakes::finish(model.importVault(QString::fromStdString(path)));
    EXPECT_EQ(model.alert(), TextKey::importedError);
    EXPECT_TRUE(model.preferences().vaults.empty());
    EXPECT_EQ(platform.tool().count("info"), infoQueries);  // no refresh
    EXPECT_FALSE(model.busy());
  }
  // The settings file is never created, because nothing was registered.
  EXPECT_FALSE(fs::exists(settingsPath()));
}

TEST_F(VaultOperationsTest, CreateRegistersTheTrimmedNameAndKind) {
  AppModel& model = start();
  const std::string path = folder / ".Tessary-Work.sparsebundle";
  // The name "  Work \n" is stored as "Work": spaces and the newline around it are trimmed.
  EXPECT_TRUE(fakes::finish(model.createVault(QString::fromStdString(path), QStringLiteral("  Work \n"), 20,
                                              QStringLiteral("abc123"), PasswordKind::alphanumeric)));
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  const Vault& vault = model.preferences().vaults.front();
  EXPECT_EQ(vault.name, "Work");
  EXPECT_EQ(vault.path, path);
  EXPECT_EQ(vault.passwordKind, PasswordKind::alphanumeric);
  EXPECT_EQ(model.state(vault), VaultState::locked);
  // The fake tool keeps the password it was given, which shows that the engine received "abc123".
  EXPECT_EQ(platform.tool().password(path), "abc123");
  EXPECT_FALSE(model.busy());

  // A kind the password does not fit: the engine refuses, nothing is registered.
  EXPECT_FALSE(fakes::finish(model.createVault(QString::fromStdString(folder / ".Tessary-B.sparsebundle"),
                                               QStringLiteral("B"), 20, QStringLiteral("abc"), PasswordKind::digits)));
  EXPECT_EQ(model.alert(), TextKey::operationFailed);
  EXPECT_EQ(model.preferences().vaults.size(), 1U);
}

TEST_F(VaultOperationsTest, CreateIsRefusedSilentlyWhileTheSettingsAreUnusable) {
  // An unparsable settings file leaves the model unable to save new records.
  seedRaw("{");
  AppModel& model = start();
  // Whatever start reported about the bad settings is cleared, so that only the calls below are
  // judged.
  model.clearAlert();
  EXPECT_FALSE(fakes::finish(model.createVault(QString::fromStdString(folder / ".X.sparsebundle"), QStringLiteral("X"),
                                               1, QStringLiteral("1234"), PasswordKind::digits)));
  fakes::finish(model.importVault(QString::fromStdString(folder / ".X.sparsebundle")));
  EXPECT_FALSE(model.alert());
  // Refused before the tool is asked to create anything.
  EXPECT_EQ(platform.tool().count("create"), 0);
}

TEST_F(VaultOperationsTest, RemoveLocksFirstAndKeepsTheImage) {
  AppModel& model = startWith({"Docs", "Photos"});
  ASSERT_TRUE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  // Remove detaches the unlocked image first, then drops only the record.
  fakes::finish(model.remove(vaults[0]));
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  EXPECT_EQ(model.preferences().vaults.front(), vaults[1]);
  EXPECT_FALSE(platform.tool().isAttached(vaults[0].path));
  // The image itself stays on disk.
  EXPECT_TRUE(fs::exists(vaults[0].path));

  ASSERT_TRUE(fakes::finish(model.unlock(vaults[1], QStringLiteral("1234"))));
  // When the detach is refused, the record stays and the alert is the lock-failure key.
  platform.tool().refuseDetach(vaults[1].path);
  fakes::finish(model.remove(vaults[1]));
  EXPECT_EQ(model.alert(), TextKey::lockFailed);
  EXPECT_EQ(model.preferences().vaults.size(), 1U);
}

TEST_F(VaultOperationsTest, DeleteLocksThenRemovesTheImageAndTheRecord) {
  AppModel& model = startWith({"Docs", "Photos"});
  ASSERT_TRUE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  // Delete locks, then removes both the image and the record, without an alert.
  fakes::finish(model.deleteVault(vaults[0]));
  EXPECT_FALSE(model.alert());
  EXPECT_FALSE(fs::exists(vaults[0].path));
  EXPECT_FALSE(platform.tool().isAttached(vaults[0].path));
  ASSERT_EQ(model.preferences().vaults.size(), 1U);
  EXPECT_EQ(model.preferences().vaults.front(), vaults[1]);
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, DeletingAVaultRegisteredThroughALinkDeletesTheImageItself) {
  Preferences preferences;
  const Vault image = seedVault(preferences, "Docs");
  const std::string link = folder / "Docs shortcut.sparsebundle";
  // The record's path is a link to the real image.
  fs::create_directory_symlink(image.path, link);
  preferences.vaults.front().path = link;
  seed(preferences);
  AppModel& model = start();
  const Vault linked = model.preferences().vaults.front();
  ASSERT_TRUE(fakes::finish(model.unlock(linked, QStringLiteral("1234"))));

  fakes::finish(model.deleteVault(linked));
  EXPECT_FALSE(model.alert());
  EXPECT_TRUE(model.preferences().vaults.empty());
  EXPECT_FALSE(platform.tool().isAttached(image.path));
  // symlink_status is used so that a dangling link or a missing target does not count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(image.path)));  // the encrypted data is gone
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));        // and no dangling link is left
}

TEST_F(VaultOperationsTest, DeleteFailuresKeepTheRecordAndTheFiles) {
  // Three failures: an image that is gone, one that will not detach, and a record pointing at a
  // plain folder.
  AppModel& model = startWith({"Gone", "Held", "NotAnImage"});
  fs::remove_all(vaults[0].path);

  ASSERT_TRUE(fakes::finish(model.unlock(vaults[1], QStringLiteral("1234"))));
  platform.tool().refuseDetach(vaults[1].path);

  // A record pointing at an ordinary folder, as a hand-edited settings file might.
  const std::string ordinary = folder / "ordinary";
  fs::create_directory(ordinary);
  std::ofstream(ordinary + "/precious.txt") << "keep me";
  // A copy whose path is changed is passed to deleteVault; the model's own three records are not
  // edited.
  Vault notAnImage = vaults[2];
  notAnImage.path = ordinary;

  // Each case must give deleteFailed and keep all three records; the files are checked after the
  // loop.
  for (const Vault& vault : {vaults[0], vaults[1], notAnImage}) {
    SCOPED_TRACE(vault.name);
    model.clearAlert();
    fakes::finish(model.deleteVault(vault));
    EXPECT_EQ(model.alert(), TextKey::deleteFailed);
    EXPECT_EQ(model.preferences().vaults.size(), 3U);
    EXPECT_FALSE(model.busy());
  }
  EXPECT_TRUE(fs::exists(vaults[1].path));
  EXPECT_TRUE(platform.tool().isAttached(vaults[1].path));
  EXPECT_TRUE(fs::exists(ordinary + "/precious.txt"));
}

TEST_F(VaultOperationsTest, NoVaultIsCreatedInAFolderOthersCanChangeAndTheAlertSaysWhy) {
  const fs::path shared = folder.path() / "shared";
  fs::create_directory(shared);
  // Mode 0777 lets any user change the folder.
  fs::permissions(shared, fs::perms::all);
  AppModel& model = start();

  EXPECT_FALSE(
      fakes::finish(model.createVault(QString::fromStdString(shared / "Docs.sparsebundle"), QStringLiteral("Docs"), 1,
                                      QStringLiteral("1234"), PasswordKind::digits)));

  EXPECT_EQ(model.alert(), TextKey::createSharedFolder);
  EXPECT_TRUE(model.preferences().vaults.empty());
  // Creation is refused before the tool runs, and nothing is left behind.
  EXPECT_EQ(platform.tool().count("create"), 0);
  EXPECT_TRUE(fs::is_empty(shared));
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, AnImageInAFolderOthersCanChangeIsNotDeletedAndTheAlertSaysWhy) {
  const fs::path shared = folder.path() / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  const std::string path = shared / "Docs.sparsebundle";
  platform.tool().addImage(path, "1234");
  Preferences preferences;
  preferences.vaults.push_back(Vault::make("Docs", path, PasswordKind::digits));
  seed(preferences);
  AppModel& model = start();

  // The image sits in a folder anyone can write to, so deleting it is refused with its own key.
  fakes::finish(model.deleteVault(model.preferences().vaults.front()));

  EXPECT_EQ(model.alert(), TextKey::deleteSharedFolder);
  EXPECT_EQ(model.preferences().vaults.size(), 1U);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, OpenShowsTheMountedFolderOfAnUnlockedVaultOnly) {
  AppModel& model = startWith({"Docs"});
  // A locked vault has no mounted folder, so open reports stateFailed and opens nothing.
  fakes::finish(model.open(vaults[0]));
  EXPECT_EQ(model.alert(), TextKey::stateFailed);
  EXPECT_TRUE(platform.fileViewer().openedFolders().isEmpty());

  model.clearAlert();
  ASSERT_TRUE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  fakes::finish(model.open(vaults[0]));
  EXPECT_FALSE(model.alert());
  // The fake tool mounts "Docs" at this folder.
  EXPECT_EQ(platform.fileViewer().openedFolders(), QStringList{QStringLiteral("/fake/Vaults/Docs")});

  // Reveal shows the image file itself, locked or not.
  model.reveal(vaults[0]);
  EXPECT_EQ(platform.fileViewer().revealedFiles(), QStringList{QString::fromStdString(vaults[0].path)});

  // No file manager took it: the alert says so and shows where the folder is.
  platform.fileViewer().setFileManagerMissing();
  fakes::finish(model.open(vaults[0]));
  EXPECT_EQ(model.alert(), TextKey::noFileManager);
  // The alert keeps the folder path so that it can be shown to the user.
  EXPECT_EQ(model.alertFolder(), QStringLiteral("/fake/Vaults/Docs"));
  // Any other alert clears that folder.
  model.setAlert(TextKey::busy);
  EXPECT_TRUE(model.alertFolder().isEmpty());
}

TEST_F(VaultOperationsTest, ChangingAPasswordRecordsTheKindAndLeavesTheVaultLocked) {
  AppModel& model = startWith({"Docs"});
  ASSERT_TRUE(fakes::finish(model.unlock(vaults[0], QStringLiteral("1234"))));
  // nullopt means success; the vault is then found locked, and its kind is updated to letters.
  EXPECT_EQ(fakes::finish(model.changeVaultPassword(vaults[0], CurrentPasswordText(QStringLiteral("1234")),
                                                    NewPasswordText(QStringLiteral("abcd")), PasswordKind::letters)),
            std::nullopt);
  EXPECT_EQ(model.preferences().vaults.front().passwordKind, PasswordKind::letters);
  EXPECT_EQ(model.state(vaults[0]), VaultState::locked);
  EXPECT_EQ(platform.tool().password(vaults[0].path), "abcd");
  EXPECT_FALSE(model.busy());

  // A wrong current password is returned as a key for the caller and does not become an alert, and
  // the old password stays in effect.
  EXPECT_EQ(fakes::finish(model.changeVaultPassword(vaults[0], CurrentPasswordText(QStringLiteral("wrong")),
                                                    NewPasswordText(QStringLiteral("efgh")), PasswordKind::letters)),
            TextKey::passwordChangeFailed);
  EXPECT_FALSE(model.alert());  // returned to the sheet, not shown as an alert
  EXPECT_EQ(platform.tool().password(vaults[0].path), "abcd");
}

TEST_F(VaultOperationsTest, LockAllTriesEveryVaultInOrderAndReportsFailure) {
  AppModel& model = startWith({"A", "B", "C"});
  for (const Vault& vault : vaults) ASSERT_TRUE(fakes::finish(model.unlock(vault, QStringLiteral("1234"))));
  // "B" and "C" will not detach; "A" will.
  platform.tool().refuseDetach(vaults[1].path);
  platform.tool().refuseDetach(vaults[2].path);
  // What holds the vaults that stay open is named once each, whichever folder it holds.
  const VaultHolder shell{QStringLiteral("bash"), 4100};
  const VaultHolder editor{QStringLiteral("Text Editor"), 4200};
  const VaultHolder locked{QStringLiteral("Viewer"), 4300};
  // Holders of "A" are not reported, because "A" does lock.
  platform.vaultHolders().setHolders(QString::fromStdString(*platform.tool().mountPoint(vaults[0].path)), {locked});
  platform.vaultHolders().setHolders(QString::fromStdString(*platform.tool().mountPoint(vaults[1].path)),
                                     {shell, editor});
  platform.vaultHolders().setHolders(QString::fromStdString(*platform.tool().mountPoint(vaults[2].path)), {editor});
  EXPECT_FALSE(fakes::finish(model.lockAll()));
  EXPECT_EQ(model.alert(), TextKey::lockFailed);
  // Holders are listed once each, in the order first met: shell and editor from "B", editor again
  // from "C" skipped.
  EXPECT_EQ(model.alertHolders(), (QList<VaultHolder>{shell, editor}));
  EXPECT_FALSE(platform.tool().isAttached(vaults[0].path));
  EXPECT_TRUE(platform.tool().isAttached(vaults[1].path));
  EXPECT_TRUE(platform.tool().isAttached(vaults[2].path));
  // Only the refusals are reset; the earlier result stands.
  platform.tool().refuseDetach(vaults[2].path, false);
  EXPECT_FALSE(model.busy());

  platform.tool().refuseDetach(vaults[1].path, false);
  model.clearAlert();
  // Clearing the alert also empties the holders list.
  EXPECT_TRUE(model.alertHolders().isEmpty());
  EXPECT_TRUE(fakes::finish(model.lockAll()));
  EXPECT_FALSE(model.alert());
  EXPECT_EQ(model.state(vaults[1]), VaultState::locked);
}

TEST_F(VaultOperationsTest, LockAllReadsTheListTwiceAndDetachesEachImageOnceInTheVaultsOrder) {
  // "Twice" is attached twice, "Gone" has lost its image, "Linked" reaches "Open"'s image
  // through a linked folder, and "Closed" is not attached.
  Preferences preferences;
  for (const char* name : {"Twice", "Gone", "Open", "Closed"}) vaults.push_back(seedVault(preferences, name));
  fs::create_directory_symlink(folder.path(), folder.path() / "link");
  const Vault linked = Vault::make("Linked", folder / "link/.Open.sparsebundle", PasswordKind::digits);
  // Record order becomes Twice, Gone, Linked, Open, Closed, while vaults keeps Twice, Gone, Open,
  // Closed.
  preferences.vaults.insert(preferences.vaults.begin() + 2, linked);
  seed(preferences);
  AppModel& model = start();
  platform.tool().attachExternally(vaults[2].path);  // disk4
  platform.tool().attachExternally(vaults[0].path);  // disk5
  platform.tool().attachExternally(vaults[0].path);  // disk6
  fs::remove_all(vaults[1].path);
  fakes::finish(model.refresh());
  const std::size_t runsBefore = platform.tool().invocations().size();
  int attachmentChanges = 0;
  QObject::connect(&model, &AppModel::attachmentsChanged, [&] { ++attachmentChanges; });

  EXPECT_TRUE(fakes::finish(model.lockAll()));

  std::vector<std::vector<std::string>> runs;
  for (const auto& invocation : platform.tool().invocations()) runs.push_back(invocation.arguments);
  // Only the runs made by lockAll remain.
  runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runsBefore));
  // Trace: Twice detaches disk5 then disk6, Gone has nothing, Linked resolves to Open's image and
  // detaches disk4, Open is already done and Closed is not attached; one listing before and one
  // after.
  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"info", "-plist"},
                                                         {"detach", "/dev/disk5"},
                                                         {"detach", "/dev/disk6"},
                                                         {"detach", "/dev/disk4"},
                                                         {"info", "-plist"}}));
  EXPECT_FALSE(model.alert());
  // A single signal for the whole lockAll, not one for each detach.
  EXPECT_EQ(attachmentChanges, 1);
  EXPECT_EQ(model.state(vaults[0]), VaultState::locked);
  EXPECT_EQ(model.state(vaults[1]), VaultState::missing);
  EXPECT_EQ(model.state(linked), VaultState::locked);
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, LockAllFailsEveryVaultWhenTheListCannotBeRead) {
  AppModel& model = startWith({"A", "B"});
  ASSERT_TRUE(fakes::finish(model.unlock(vaults[1], QStringLiteral("1234"))));
  platform.tool().failVerb("info");
  // Without the list, no detach is tried and the call fails.
  EXPECT_FALSE(fakes::finish(model.lockAll()));
  EXPECT_EQ(model.alert(), TextKey::lockFailed);
  EXPECT_EQ(platform.tool().count("detach"), 0);
  EXPECT_FALSE(model.attachments());
  EXPECT_FALSE(model.busy());
}

TEST_F(VaultOperationsTest, LockAllWhileBusyStillEndsSessionsAndAsksAppsToQuit) {
  Preferences preferences;
  vaults.push_back(seedVault(preferences, "Docs"));
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  preferences.apps.append(editor);
  seed(preferences);
  AppModel& model = start();
  const RunningApplication running = platform.workspace().start(editor.id);

  // The unlock is held so that the model is busy when lockAll arrives.
  const auto gate = platform.tool().holdNext("attach");
  fakes::Running unlocking(model.unlock(vaults[0], QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));

  // Even while busy, lockAll asks the restricted app to quit once and ends the restriction
  // sessions, but it does not detach anything.
  EXPECT_FALSE(fakes::finish(model.lockAll()));
  EXPECT_EQ(model.alert(), TextKey::busy);
  EXPECT_EQ(platform.workspace().quitRequestCount(running), 1);
  EXPECT_TRUE(model.restriction().sessions().isEmpty());
  EXPECT_EQ(platform.tool().count("detach"), 0);
  gate->release();
  EXPECT_TRUE(unlocking.result());
}

TEST_F(VaultOperationsTest, LockAllFailsWhenARestrictedAppKeepsRunning) {
  Preferences preferences;
  vaults.push_back(seedVault(preferences, "Docs"));
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  preferences.apps.append(editor);
  seed(preferences);
  AppModel& model = start();
  const RunningApplication stubborn = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(stubborn);
  // An app that is not restricted must never be asked to quit.
  const RunningApplication other = platform.workspace().start(QStringLiteral("org.example.Other.desktop"));

  fakes::Running locking(model.lockAll());
  // The 1.5 s check of the quit request, then the wait of lockAll itself.
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.timers().pendingSleeps() == 2; }));
  EXPECT_FALSE(locking.done());
  // At 1599 ms the wait has not ended; one more millisecond ends it.
  platform.timers().advance(std::chrono::milliseconds(1599));
  fakes::drainEvents();
  EXPECT_FALSE(locking.done());
  platform.timers().advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(locking.result());
  // The app that kept running gives appRefused.
  EXPECT_EQ(model.alert(), TextKey::appRefused);
  EXPECT_FALSE(platform.tool().isAttached(vaults[0].path));
  EXPECT_EQ(platform.workspace().quitRequestCount(other), 0);

  // Once it has gone, the same call succeeds.
  platform.workspace().terminate(stubborn);
  model.clearAlert();
  fakes::Running again(model.lockAll());
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.timers().pendingSleeps() > 0 || again.done(); }));
  platform.timers().advance(std::chrono::milliseconds(1600));
  EXPECT_TRUE(again.result());
}

}  // namespace
}  // namespace corvina
