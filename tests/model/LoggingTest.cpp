// Every failure the model turns into false or a text key leaves a warning that says what failed
// and why; no password ever reaches the log.
#include "ModelTest.h"

#include "fakes/LogCapture.h"
#include "fixtures/OtherUser.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace corvina {
namespace {

using lockcore::PasswordKind;
using lockcore::TextKey;
using lockcore::Vault;
namespace fs = std::filesystem;

// Digits no log line holds by chance.
const QString kVaultPassword = QStringLiteral("80808080");
// A second password, used as the new one in password changes, must stay out of the log as well.
const QString kNewVaultPassword = QStringLiteral("97531246");

// A model test that captures log output, so each test can check the warnings of a category after
// its failures.
class LoggingTest : public ModelTest {
protected:
  // True when any warning of the category contains the text as a substring. The path overload
  // compares the path's string form.
  bool anyWarningHolds(const QString& category, const QString& text) const {
    return std::ranges::any_of(log.warnings(category), [&](const QString& line) { return line.contains(text); });
  }
  bool anyWarningHolds(const QString& category, const fs::path& path) const {
    return anyWarningHolds(category, QString::fromStdString(path.string()));
  }

  fakes::LogCapture log;
};

// Four vault operations that fail each add exactly one tessary.vault warning naming the image
// path. A failed create names the new path, and no password shows up in any log line.
TEST_F(LoggingTest, AFailedVaultOperationNamesTheImageAndTheFaultButNoPassword) {
  Preferences preferences;
  const Vault vault = seedVault(preferences, "Docs", kVaultPassword.toStdString());
  seed(preferences);
  AppModel& model = start();
  const std::string created = folder / "New.sparsebundle";
  // Counts the vault warnings that contain the path, so each failure can be measured as a
  // difference.
  const auto warningsAbout = [&](const std::string& path) {
    return log.warnings(QStringLiteral("tessary.vault")).filter(QString::fromStdString(path)).size();
  };
  // The order matters: the failed lock leaves the vault attached with detach refused, so the
  // lock-all that follows fails too. The password change then allows detach again, so that only
  // chpass fails.
  const std::vector<std::pair<const char*, std::function<void()>>> failures = {
      {"unlock",
       [&] {
         platform.tool().failVerb("attach");
         EXPECT_FALSE(fakes::finish(model.unlock(vault, kVaultPassword)));
       }},
      {"lock",
       [&] {
         // The vault is attached behind the model's back and its detach refused, so the lock
         // reaches the tool and fails there.
         platform.tool().attachExternally(vault.path);
         platform.tool().refuseDetach(vault.path);
         EXPECT_FALSE(fakes::finish(model.lock(vault)));
       }},
      {"lock all", [&] { EXPECT_FALSE(fakes::finish(model.lockAll())); }},
      {"change the password",
       [&] {
         // Detach works again, so the failure that gets logged is the chpass one.
         platform.tool().refuseDetach(vault.path, false);
         platform.tool().failVerb("chpass");
         EXPECT_EQ(fakes::finish(model.changeVaultPassword(vault, CurrentPasswordText(kVaultPassword),
                                                           NewPasswordText(kNewVaultPassword), PasswordKind::digits)),
                   TextKey::passwordChangeFailed);
       }},
  };
  // Each failure must add exactly one warning: for example, 2 before means 3 after. The output
  // shows all vault warnings when the count is off.
  for (const auto& [name, fail] : failures) {
    SCOPED_TRACE(name);
    const qsizetype before = warningsAbout(vault.path);
    fail();
    EXPECT_EQ(warningsAbout(vault.path), before + 1)
        << log.warnings(QStringLiteral("tessary.vault")).join(QLatin1Char('\n')).toStdString();
  }
  // Create fails in the tool, and exactly one warning names the path of the new image.
  platform.tool().failVerb("create");
  EXPECT_FALSE(fakes::finish(model.createVault(QString::fromStdString(created), QStringLiteral("New"), 1,
                                               kVaultPassword, PasswordKind::digits)));
  EXPECT_EQ(warningsAbout(created), 1);

  // Neither the vault password nor the new one appears in any captured log line.
  EXPECT_FALSE(log.anyContains(kVaultPassword));
  EXPECT_FALSE(log.anyContains(kNewVaultPassword));
}

// The fake tool knows the image as not encrypted (third argument false), so the import fails with
// importedError and a warning holding both the path and "not encrypted".
TEST_F(LoggingTest, ImportingSomethingThatIsNoEncryptedImageSaysSo) {
  const std::string path = folder / "plain.sparsebundle";
  platform.tool().addImage(path, "1234", false);
  AppModel& model = start();
  fakes::finish(model.importVault(QString::fromStdString(path)));
  EXPECT_EQ(model.alert(), TextKey::importedError);
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.vault"), fs::path(path)));
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.vault"), QStringLiteral("not encrypted")));
}

// Three failing refreshes in a row give one "listing the attached vaults" warning. A refresh that
// works resets this, so the next failure is logged again, for 2 in all.
TEST_F(LoggingTest, AListingThatKeepsFailingIsLoggedOnceUntilItWorksAgain) {
  AppModel& model = start();
  const auto listingWarnings = [&] {
    return log.warnings(QStringLiteral("tessary.vault")).filter(QStringLiteral("listing the attached vaults")).size();
  };
  platform.tool().failVerb("info");
  for (int tick = 0; tick < 3; ++tick) fakes::finish(model.refresh());
  EXPECT_EQ(listingWarnings(), 1);
  platform.tool().failVerb("info", 0);
  fakes::finish(model.refresh());
  platform.tool().failVerb("info");
  fakes::finish(model.refresh());
  EXPECT_EQ(listingWarnings(), 2);
}

TEST_F(LoggingTest, SettingsThatCannotBeReadOrWrittenNameTheFileAndTheFault) {
  // The JSON holds the key "apps" twice. The model refuses it, marks storage unavailable and logs
  // the path with the word "twice".
  seedRaw(R"({"vaults":[],"apps":[],"language":"ja","idleMinutes":5,"lockOnSleep":true,"apps":[]})");
  AppModel& model = start();
  EXPECT_FALSE(model.storageAvailable());
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), settingsPath()));
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), QStringLiteral("twice")));
  // The first model is destroyed before its folder is replaced by a file.
  model_.reset();

  // A file where the storage folder should be: the save fails.
  fs::remove_all(settingsPath().parent_path());
  // A regular file now stands where the settings folder should be, so creating the folder, and
  // therefore the save, fails.
  std::ofstream(settingsPath().parent_path()) << "in the way";
  fakes::FakePlatform fresh;
  AppModel unsaved(fresh.services(), settingsPath(), false);
  // The start-up status read must end first, or its alert could land over metadataFailed.
  awaitStatusRead(unsaved);
  unsaved.setIdleMinutes(12);
  fakes::finish(unsaved.flushSettings());
  EXPECT_EQ(unsaved.alert(), TextKey::metadataFailed);
  // Exactly one "saving" warning is logged for the failed flush, and it names the settings file.
  EXPECT_EQ(log.warnings(QStringLiteral("tessary.settings")).filter(QStringLiteral("saving")).size(), 1);
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), settingsPath()));
}

TEST_F(LoggingTest, AnUnusableAppPasswordFileIsLoggedWithItsFault) {
  fs::create_directories(appPasswordPath().parent_path());
  // The app-password file is a symlink to a relative target that does not exist. The model reports
  // credentialUnavailable and logs the path with "leads nowhere".
  fs::create_symlink("moved.json", appPasswordPath());
  AppModel& model = start();
  EXPECT_EQ(model.alert(), TextKey::credentialUnavailable);
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), appPasswordPath()));
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), QStringLiteral("leads nowhere")));
}

TEST_F(LoggingTest, AStorageFolderOthersCanWriteIsLoggedWithTheReason) {
  // With the storage folder mode 0777, storage is unavailable. Both the settings file and the
  // app-password file get a warning naming the file and the refusal reason.
  tessary::test::makeFolder(settingsPath().parent_path(), 0777);
  AppModel& model = start();
  EXPECT_FALSE(model.storageAvailable());
  const QString refusal = QString::fromStdString(settingsPath().parent_path().string() +
                                                 " is not this user's own folder: writable by every user");
  for (const fs::path& file : {settingsPath(), appPasswordPath()}) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(std::ranges::any_of(log.warnings(QStringLiteral("tessary.settings")), [&](const QString& line) {
      return line.contains(QString::fromStdString(file.string())) && line.contains(refusal);
    }));
  }
}

// Setting a new app password with a wrong current one fails with incorrectPassword and logs
// "setting the app password". Adding a restricted app asks for authentication; a wrong answer logs
// "checking the app password". None of the passwords involved is logged.
TEST_F(LoggingTest, WrongAppPasswordsAreLoggedButNeverWhatWasTyped) {
  seedAppPassword();
  AppModel& configured = start();
  EXPECT_EQ(fakes::finish(configured.appPassword().setAppPassword(
                CurrentPasswordText(kVaultPassword), NewPasswordText(kNewVaultPassword), PasswordKind::digits)),
            TextKey::incorrectPassword);
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), QStringLiteral("setting the app password")));

  fakes::Running adding(configured.restriction().addApp(restrictable(QStringLiteral("Editor"))));
  EXPECT_EQ(answerAuthentication(kVaultPassword), TextKey::incorrectPassword);
  cancelAuthentication();
  // result() waits for the add, which ends once the authentication is cancelled.
  adding.result();
  EXPECT_TRUE(anyWarningHolds(QStringLiteral("tessary.settings"), QStringLiteral("checking the app password")));

  EXPECT_FALSE(log.anyContains(kVaultPassword));
  EXPECT_FALSE(log.anyContains(kNewVaultPassword));
  EXPECT_FALSE(log.anyContains(kAppPassword));
}

TEST_F(LoggingTest, AProbeThatFailsIsLogged) {
  // The security probe throws for the sip item. That item reads unavailable, and exactly one
  // tessary.platform warning is logged.
  platform.securityProbe().setThrows(TextKey::sip);
  AppModel& model = start();
  fakes::finish(model.inspectSecurity());
  EXPECT_EQ(model.security().at(TextKey::sip), TextKey::unavailable);
  EXPECT_EQ(log.warnings(QStringLiteral("tessary.platform")).size(), 1);
}

}  // namespace
}  // namespace corvina
