/*
 * Tests the settings page sections against the model and the settings file. showSettings seeds
 * preferences, Japanese by default, and replaces the vault form and the password editor with
 * PlainSheet. It then selects the settings page, drains events so the page is built, and returns
 * it. Tests change a control with QTest and then check the model, and through saved() the file on
 * disk, so both memory and what is persisted are checked. Fakes on the platform, such as gates,
 * failing login start and security verdicts, hold or steer the asynchronous work.
 */
#include "ViewTest.h"

#include "views/AppPasswordSection.h"
#include "views/AutoLockSection.h"
#include "views/BusyIndicator.h"
#include "views/EmptyState.h"
#include "views/FolderPasswordSection.h"
#include "views/LanguageSection.h"
#include "views/PageHeader.h"
#include "views/SearchBar.h"
#include "views/SecuritySection.h"
#include "views/SettingsPage.h"
#include "views/SettingsSection.h"
#include "views/StartupSection.h"
#include "views/Sheet.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"
#include "LockCore/Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <set>

namespace corvina {
namespace {

using lockcore::Language;
using lockcore::TextKey;

class SettingsPageTest : public ViewTest {
protected:
  // Seeding must come before show(), because the view reads the model's preferences when it is
  // built.
  SettingsPage& showSettings(const Preferences& preferences = japanese()) {
    seed(preferences);
    SheetFactory sheets = standardSheets();
    sheets.vaultForm = [](AppModel& model, QWidget* parent) { return new PlainSheet(model, parent); };
    sheets.passwordEditor = [](AppModel& model, const PasswordTarget&, QWidget* parent) {
      return new PlainSheet(model, parent);
    };
    ContentView& view = show(sheets);
    view.select(Page::settings);
    fakes::drainEvents();
    // The page exists only after the settings page has been selected, so the cast of view.page()
    // is done last.
    return *qobject_cast<SettingsPage*>(view.page(Page::settings));
  }

  static Preferences japanese() {
    Preferences preferences;
    preferences.language = QStringLiteral("ja");
    return preferences;
  }

  void type(const QString& query) { commitText(view_->searchBar()->field(), query); }

  // Reports which of the seven section titles are currently visible on the page.
  static std::set<TextKey> shownSections(const SettingsPage& page) {
    std::set<TextKey> shown;
    for (const TextKey title : {TextKey::folderPassword, TextKey::appPassword, TextKey::language, TextKey::autoLock,
                                TextKey::startup, TextKey::security, TextKey::privacy}) {
      if (page.section(title)->isVisible()) shown.insert(title);
    }
    return shown;
  }

  // The preferences as saved in the settings file.
  Preferences saved() {
    // Waits for the model to finish writing, so the file is read back complete rather than
    // part-way through a write.
    fakes::finish(model_->flushSettings());
    QFile file(QString::fromStdString(settingsPath()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return preferencesFromJson(lockcore::parseJson(file.readAll().toStdString()));
  }
};

TEST_F(SettingsPageTest, TheSearchShowsOnlyTheMatchingSections) {
  SettingsPage& page = showSettings();
  const std::set<TextKey> all{TextKey::folderPassword, TextKey::appPassword, TextKey::language, TextKey::autoLock,
                              TextKey::startup,        TextKey::security,    TextKey::privacy};
  EXPECT_EQ(shownSections(page), all);
  EXPECT_FALSE(page.emptyState()->isVisible());

  const struct {
    const char* description;
    QString query;
    std::set<TextKey> sections;
  } cases[] = {
      {"the word for disk encryption", textOf(Language::japanese, TextKey::fileVault), {TextKey::security}},
      {"the Korean word for sleep", QStringLiteral("잠자기"), {TextKey::autoLock}},
      {"the Chinese word for screen", QStringLiteral("螢幕"), {TextKey::autoLock}},
      {"the Japanese word for login", QStringLiteral("ログイン"), {TextKey::startup}},
      {"nothing known", QStringLiteral("zzqx"), {}},
      {"nothing typed", QString(), all},
  };
  for (const auto& [description, query, sections] : cases) {
    SCOPED_TRACE(description);
    type(query);
    EXPECT_EQ(shownSections(page), sections);
    // The empty state appears exactly when no section matches, and typing nothing brings back all
    // seven sections.
    EXPECT_EQ(page.emptyState()->isVisible(), sections.empty());
  }
}

TEST_F(SettingsPageTest, TheAutoLockChoicesAreStoredAndSavedAtOnce) {
  AutoLockSection& section = *showSettings().autoLockSection();
  QComboBox& picker = *section.picker();
  QStringList labels;
  for (int index = 0; index < picker.count(); ++index) labels.append(picker.itemText(index));
  const QString minutes = textOf(*model_, TextKey::minutes);
  // Choices in order: never, then 1, 5, 15 and 30 minutes; with nothing stored, 5 is selected.
  EXPECT_EQ(labels, (QStringList{textOf(*model_, TextKey::never), QStringLiteral("1 ") + minutes,
                                 QStringLiteral("5 ") + minutes, QStringLiteral("15 ") + minutes,
                                 QStringLiteral("30 ") + minutes}));
  EXPECT_EQ(picker.currentText(), QStringLiteral("5 ") + minutes);

  // Home selects the first entry, "never", which is stored as 0 idle minutes and saved at once.
  QTest::keyClick(&picker, Qt::Key_Home);
  EXPECT_EQ(model_->preferences().idleMinutes, 0);
  EXPECT_EQ(saved().idleMinutes, 0);
  QTest::keyClick(&picker, Qt::Key_End);
  // End selects the last entry, 30 minutes.
  EXPECT_EQ(saved().idleMinutes, 30);

  ASSERT_TRUE(section.sleepToggle()->isChecked());
  EXPECT_EQ(section.sleepToggle()->text(), textOf(*model_, TextKey::sleepLock));
  // Space toggles the focused checkbox; each toggle must reach both the model and the file.
  QTest::keyClick(section.sleepToggle(), Qt::Key_Space);
  EXPECT_FALSE(model_->preferences().lockOnSleep);
  EXPECT_FALSE(saved().lockOnSleep);

  ASSERT_TRUE(section.screenLockToggle()->isChecked());
  EXPECT_EQ(section.screenLockToggle()->text(), textOf(*model_, TextKey::screenLock));
  QTest::keyClick(section.screenLockToggle(), Qt::Key_Space);
  EXPECT_FALSE(model_->preferences().lockOnScreenLock);
  EXPECT_FALSE(saved().lockOnScreenLock);
}

TEST_F(SettingsPageTest, TheStartAtLoginIsOffUntilTurnedOnAndShowsWhatWasDone) {
  QCheckBox& toggle = *showSettings().startupSection()->loginToggle();
  EXPECT_FALSE(toggle.isChecked());
  EXPECT_EQ(toggle.text(), textOf(*model_, TextKey::startAtLogin));
  QTest::keyClick(&toggle, Qt::Key_Space);
  // The start-at-login change goes through the platform asynchronously, so the test spins until
  // the model records it.
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->preferences().startAtLogin; }));
  EXPECT_TRUE(toggle.isChecked());
  EXPECT_TRUE(saved().startAtLogin);
  // The fake records one request to turn login start on.
  EXPECT_EQ(platform.loginStart().changes(), std::vector<bool>{true});

  // Refused: the box goes back to what is stored, and the alert says why.
  platform.loginStart().setFailing(true);
  QTest::keyClick(&toggle, Qt::Key_Space);
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->alert().has_value(); }));
  EXPECT_EQ(model_->alert(), TextKey::loginStartFailed);
  // After the refused request the checkbox is back to checked, matching the still-stored true.
  EXPECT_TRUE(toggle.isChecked());
  EXPECT_TRUE(model_->preferences().startAtLogin);
}

TEST_F(SettingsPageTest, AnUnlistedStoredIdleTimeIsShownAmongTheChoices) {
  Preferences preferences = japanese();
  preferences.idleMinutes = 10;
  QComboBox& picker = *showSettings(preferences).autoLockSection()->picker();
  EXPECT_EQ(picker.currentText(), QStringLiteral("10 ") + textOf(*model_, TextKey::minutes));
  // An unlisted 10 is inserted in order among 0, 1, 5, 15 and 30. That places it after never, 1
  // and 5, at index 3.
  EXPECT_EQ(picker.currentIndex(), 3);
}

TEST_F(SettingsPageTest, ChoosingALanguageStoresItAndTheWholeWindowSwitchesAtOnce) {
  SettingsPage& page = showSettings();
  QComboBox& picker = *page.languageSection()->picker();
  QStringList labels;
  for (int index = 0; index < picker.count(); ++index) labels.append(picker.itemText(index));
  // Index 0 is always the system-language entry, followed by each language's own display name in
  // kAllLanguages order.
  QStringList expected{textOf(*model_, TextKey::systemLanguage)};
  for (const Language language : lockcore::kAllLanguages) expected.append(fromUtf8(lockcore::displayName(language)));
  EXPECT_EQ(labels, expected);
  // With "ja" stored, index 1 being current means Japanese is the first entry of kAllLanguages.
  EXPECT_EQ(picker.currentIndex(), 1);

  // End picks the last language, stored as "ko". The checks that follow sample the picker, a
  // section toggle, the search placeholder and the header to show the switch reached the whole
  // window.
  QTest::keyClick(&picker, Qt::Key_End);
  EXPECT_EQ(model_->preferences().language, QStringLiteral("ko"));
  EXPECT_EQ(saved().language, QStringLiteral("ko"));
  EXPECT_EQ(model_->currentLanguage(), Language::korean);
  EXPECT_EQ(picker.itemText(0), textOf(Language::korean, TextKey::systemLanguage));
  EXPECT_EQ(page.autoLockSection()->sleepToggle()->text(), textOf(Language::korean, TextKey::sleepLock));
  EXPECT_EQ(view_->searchBar()->field()->placeholderText(), textOf(Language::korean, TextKey::searchSettings));
  const QList<TextLabel*> headerTexts = view_->header()->findChildren<TextLabel*>();
  EXPECT_TRUE(std::any_of(headerTexts.begin(), headerTexts.end(), [](const TextLabel* label) {
    return label->text() == textOf(Language::korean, TextKey::settings);
  }));

  // Home picks the system entry, stored as Preferences::kSystemLanguage.
  QTest::keyClick(&picker, Qt::Key_Home);
  EXPECT_EQ(model_->preferences().language, Preferences::kSystemLanguage);
  EXPECT_EQ(saved().language, Preferences::kSystemLanguage);
}

TEST_F(SettingsPageTest, VaultRowsShowTheirKindOnlyWhenKnownAndOpenTheEditor) {
  Preferences preferences = japanese();
  const lockcore::Vault work = seedVault(preferences, "Work");
  // This vault is made with no password kind, so its row must not show a kind label.
  preferences.vaults.push_back(lockcore::Vault::make("Old", "/fake/.Old.sparsebundle", std::nullopt));
  FolderPasswordSection& section = *showSettings(preferences).folderPasswordSection();

  const QList<QWidget*> rows = section.findChildren<QWidget*>(QStringLiteral("vaultPasswordRow"));
  ASSERT_EQ(rows.size(), 2);
  const QList<TextLabel*> workKind = rows[0]->findChildren<TextLabel*>(QStringLiteral("passwordKindLabel"));
  ASSERT_EQ(workKind.size(), 1);
  // The seeded vault's kind reads as digits only.
  EXPECT_EQ(workKind.front()->text(), textOf(*model_, TextKey::digitsOnly));
  EXPECT_TRUE(rows[1]->findChildren<TextLabel*>(QStringLiteral("passwordKindLabel")).isEmpty());

  ASSERT_EQ(section.changeButtons().size(), 2);
  QPushButton* change = section.changeButtons().front();
  EXPECT_EQ(change->text(), textOf(*model_, TextKey::changePassword));
  QTest::mouseClick(change, Qt::LeftButton);
  EXPECT_EQ(view_->passwordTarget(), PasswordTarget::vault(work));

  EXPECT_EQ(section.createButton()->text(), textOf(*model_, TextKey::createVault));
  EXPECT_TRUE(section.createButton()->isEnabled());
}

TEST_F(SettingsPageTest, VaultButtonsWaitWhileAVaultOperationRuns) {
  Preferences preferences = japanese();
  const lockcore::Vault work = seedVault(preferences, "Work");
  FolderPasswordSection& section = *showSettings(preferences).folderPasswordSection();
  // Holding the tool's next "attach" keeps the unlock running, so the model stays busy while the
  // buttons are checked.
  const std::shared_ptr<fakes::Gate> gate = platform.tool().holdNext("attach");
  fakes::Running unlocking(model_->unlock(work, QStringLiteral("1234")));
  ASSERT_TRUE(model_->busy());
  EXPECT_FALSE(section.changeButtons().front()->isEnabled());
  EXPECT_FALSE(section.createButton()->isEnabled());
  gate->release();
  // Once the gate opens the unlock succeeds and both buttons come back, and the create button then
  // opens the vault form.
  EXPECT_TRUE(unlocking.result());
  EXPECT_TRUE(section.changeButtons().front()->isEnabled());
  EXPECT_TRUE(section.createButton()->isEnabled());

  QTest::mouseClick(section.createButton(), Qt::LeftButton);
  EXPECT_TRUE(view_->isShowingCreate());
}

TEST_F(SettingsPageTest, BeforeTheStatusLoadsTheAppPasswordButtonIsDisabledAndReadsUnavailable) {
  // An unreadable password file: the status never loads.
  lockcore::createPrivateDirectories(settingsPath().parent_path());
  // A password file that is not JSON keeps the app password status from ever loading.
  lockcore::writeFileAtomically(settingsPath().parent_path() / "app-password.json", "not json");
  // The model is rebuilt so that it reads the broken file at start; the test waits for the
  // credentialUnavailable alert before building the page.
  model_ = std::make_unique<AppModel>(platform.services(), settingsPath(), false);
  ASSERT_TRUE(fakes::spinUntil([this] { return model_->alert() == TextKey::credentialUnavailable; }));
  AppPasswordSection& section = *showSettings().appPasswordSection();
  EXPECT_EQ(section.statusLabel()->text(), textOf(*model_, TextKey::unavailable));
  EXPECT_FALSE(section.passwordButton()->isEnabled());
  EXPECT_EQ(section.passwordButton()->text(), textOf(*model_, TextKey::setPassword));
  // With no status, the button is disabled, reads as setting a password, and no kind is shown.
  EXPECT_FALSE(section.kindLabel()->isVisible());
}

TEST_F(SettingsPageTest, WithoutAnAppPasswordTheButtonSetsOne) {
  AppPasswordSection& section = *showSettings().appPasswordSection();
  EXPECT_EQ(section.statusLabel()->text(), textOf(*model_, TextKey::passwordNotConfigured));
  EXPECT_FALSE(section.kindLabel()->isVisible());
  EXPECT_EQ(section.passwordButton()->text(), textOf(*model_, TextKey::setPassword));
  ASSERT_TRUE(section.passwordButton()->isEnabled());
  QTest::mouseClick(section.passwordButton(), Qt::LeftButton);
  EXPECT_EQ(view_->passwordTarget(), PasswordTarget::application());
}

TEST_F(SettingsPageTest, AConfiguredAppPasswordShowsItsKindAndTheButtonChangesIt) {
  seedAppPassword();
  AppPasswordSection& section = *showSettings().appPasswordSection();
  // The window is unlocked before the status checks, since the app password guards it.
  unlockWindow();
  EXPECT_EQ(section.statusLabel()->text(), textOf(*model_, TextKey::passwordConfigured));
  EXPECT_TRUE(section.kindLabel()->isVisible());
  EXPECT_EQ(section.kindLabel()->text(), textOf(*model_, TextKey::digitsOnly));
  EXPECT_EQ(section.passwordButton()->text(), textOf(*model_, TextKey::changePassword));
  QTest::mouseClick(section.passwordButton(), Qt::LeftButton);
  EXPECT_EQ(view_->passwordTarget(), PasswordTarget::application());
}

TEST_F(SettingsPageTest, SecurityRowsShowTheLastVerdictsAndOneCheckRunsAtATime) {
  platform.securityProbe().setVerdict(TextKey::fileVault, TextKey::enabled);
  platform.securityProbe().setVerdict(TextKey::gatekeeper, TextKey::disabled);
  SecuritySection& section = *showSettings().securitySection();
  for (const TextKey item : SecuritySection::kItems) {
    // Before any check each row reads unavailable in the secondary tone.
    EXPECT_EQ(section.statusLabel(item)->text(), textOf(*model_, TextKey::unavailable));
    EXPECT_EQ(section.statusLabel(item)->tone(), Tone::secondary);
  }
  EXPECT_FALSE(section.checkingIndicator()->isVisible());

  // Holding the sip probe stops the check part-way. Verdicts already gathered show while it runs,
  // and the button stays disabled so a second check cannot start.
  const std::shared_ptr<fakes::Gate> gate = platform.securityProbe().hold(TextKey::sip);
  QTest::mouseClick(section.checkButton(), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  fakes::drainEvents();
  EXPECT_FALSE(section.checkButton()->isEnabled());
  EXPECT_TRUE(section.checkingIndicator()->isVisible());
  EXPECT_EQ(section.statusLabel(TextKey::fileVault)->text(), textOf(*model_, TextKey::enabled));
  // An enabled verdict is drawn in the accent tone, and a disabled one in the secondary tone.
  EXPECT_EQ(section.statusLabel(TextKey::fileVault)->tone(), Tone::accent);
  EXPECT_EQ(section.statusLabel(TextKey::gatekeeper)->text(), textOf(*model_, TextKey::disabled));
  EXPECT_EQ(section.statusLabel(TextKey::gatekeeper)->tone(), Tone::secondary);

  gate->release();
  ASSERT_TRUE(fakes::spinUntil([this] { return !model_->checkingSecurity(); }));
  EXPECT_TRUE(section.checkButton()->isEnabled());
  EXPECT_FALSE(section.checkingIndicator()->isVisible());
  // After release, each of the three items was inspected exactly once.
  EXPECT_EQ(platform.securityProbe().inspected().size(), 3U);
}

TEST_F(SettingsPageTest, TheSecuritySettingsButtonIsLeftOutWhereTheDesktopHasNone) {
  for (const bool available : {true, false}) {
    SCOPED_TRACE(available);
    // Each pass uses a fresh fake platform and model, so the availability setting cannot leak into
    // the other pass.
    fakes::FakePlatform desktop;
    desktop.securitySettings().setAvailable(available);
    AppModel model(desktop.services(), settingsPath(), false);
    // An empty sheet factory is enough, since this test opens no sheet.
    ContentView view(model, {});
    view.show();
    view.select(Page::settings);
    SecuritySection& section = *qobject_cast<SettingsPage*>(view.page(Page::settings))->securitySection();
    EXPECT_EQ(section.openSettingsButton()->isVisible(), available);
    // Where the desktop has no security settings the button stays hidden, and nothing further is
    // checked.
    if (!available) continue;
    EXPECT_EQ(section.openSettingsButton()->text(), textOf(model, TextKey::openSecurity));
    QTest::mouseClick(section.openSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(desktop.securitySettings().openCount(), 1);
  }
}

}  // namespace
}  // namespace corvina
