/*
 * Tests the password sheet on the vault view fixture: which kind is preselected, when the
 * current-password field and help show, the confirm button's wording, errors that stay on the
 * sheet, fields emptied after every attempt, and the settings page's changed notice appearing only
 * for a replaced password. openEditor shows the vaults page on first use, asks the view to edit a
 * target and returns the sheet that opens.
 */
#include "VaultViewTest.h"

#include "views/PhraseBreaks.h"
#include "views/PasswordEditor.h"
#include "views/Notice.h"
#include "views/PasswordKindPicker.h"
#include "views/SettingsPage.h"
#include "views/Texts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvina {
namespace {

using lockcore::PasswordKind;
using lockcore::TextKey;

class PasswordEditorTest : public VaultViewTest {
protected:
  PasswordEditor& openEditor(const PasswordTarget& target) {
    // The view is shown only once, so several editors can be opened in one test.
    if (!view_) showVaults();
    view_->editPassword(target);
    auto* editor = openSheet<PasswordEditor>();
    EXPECT_NE(editor, nullptr);
    return *editor;
  }

  static QLineEdit* field(const PasswordEditor& editor, const char* name) {
    return child<QLineEdit>(editor, QLatin1StringView(name));
  }
  static PasswordKind kind(const PasswordEditor& editor) {
    return child<PasswordKindPicker>(editor, QStringLiteral("kindPicker"))->kind();
  }

  static void enter(PasswordEditor& editor, const QString& current, const QString& password) {
    if (!current.isEmpty()) QTest::keyClicks(field(editor, "currentPasswordField"), current);
    QTest::keyClicks(field(editor, "passwordField"), password);
    QTest::keyClicks(field(editor, "confirmationField"), password);
  }

  static bool allEmpty(const PasswordEditor& editor) {
    return field(editor, "currentPasswordField")->text().isEmpty() &&
           field(editor, "passwordField")->text().isEmpty() && field(editor, "confirmationField")->text().isEmpty();
  }

  // The calm answer to a password replaced; never to a first setting or a failure.
  bool passwordChangedShown() const {
    // Reads the settings page's notice even while that page is not on screen, which is why
    // isHidden is checked rather than isVisible.
    const auto* settings = static_cast<SettingsPage*>(view_->page(Page::settings));
    return !settings->passwordChangedNotice()->isHidden();
  }

  static QString errorText(const PasswordEditor& editor) {
    const QLabel* error = child<QLabel>(editor, QStringLiteral("errorText"));
    // A hidden label counts as no error, and phrase joiners are stripped so the text compares
    // equal to the plain model text.
    return error->isVisible() ? withoutPhraseJoiners(error->text()) : QString();
  }
};

TEST_F(PasswordEditorTest, PreselectsTheKindThePasswordHasNow) {
  Preferences preferences;
  const lockcore::Vault digits = seedVault(preferences, "Digits");
  lockcore::Vault unknown = seedVault(preferences, "Imported");
  // The copy returned by seedVault is written back so the seeded preferences hold a vault with no
  // known kind.
  unknown.passwordKind.reset();
  preferences.vaults.back() = unknown;
  seed(preferences);
  showVaults();

  const struct {
    const char* description;
    PasswordTarget target;
    PasswordKind kind;
  } cases[] = {
      {"a vault with a digits password", PasswordTarget::vault(digits), PasswordKind::digits},
      {"a vault of unknown kind", PasswordTarget::vault(unknown), PasswordKind::alphanumeric},
      {"no app password yet", PasswordTarget::application(), PasswordKind::alphanumeric},
  };
  for (const auto& [description, target, expected] : cases) {
    SCOPED_TRACE(description);
    PasswordEditor& editor = openEditor(target);
    EXPECT_EQ(kind(editor), expected);
    // Escape closes each sheet before the next case opens one.
    QTest::keyClick(&editor, Qt::Key_Escape);
  }
}

TEST_F(PasswordEditorTest, AtFirstSettingThereIsNoCurrentPasswordAndTheButtonSetsIt) {
  PasswordEditor& editor = openEditor(PasswordTarget::application());
  EXPECT_FALSE(field(editor, "currentPasswordField")->isVisible());
  EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("changedHelp"))->isVisible());
  EXPECT_EQ(editor.confirmButton()->text(), textOf(*model_, TextKey::setPassword));
  EXPECT_FALSE(editor.confirmButton()->isEnabled());

  // A mixed letters-and-digits password, stored as alphanumeric below.
  enter(editor, {}, QStringLiteral("Secret42"));
  EXPECT_TRUE(editor.confirmButton()->isEnabled());
  QTest::mouseClick(editor.confirmButton(), Qt::LeftButton);
  EXPECT_TRUE(editor.isWorking());
  // The fields are emptied as soon as the attempt is taken, while the work is still running.
  EXPECT_TRUE(allEmpty(editor)) << "taken at once";
  ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<PasswordEditor>(); }));
  EXPECT_EQ(model_->appPassword().appPasswordKind(), PasswordKind::alphanumeric);
  EXPECT_FALSE(view_->passwordTarget());
  EXPECT_FALSE(passwordChangedShown()) << "the status line says it is set";
}

TEST_F(PasswordEditorTest, ChangingTheAppPasswordAsksForTheCurrentOneAndShowsTheModelsMessage) {
  seedAppPassword();
  ContentView& view = show(standardSheets());
  unlockWindow();
  view.editPassword(PasswordTarget::application());
  PasswordEditor& editor = *openSheet<PasswordEditor>();
  EXPECT_EQ(kind(editor), PasswordKind::digits) << "the kind of the stored password";
  EXPECT_TRUE(field(editor, "currentPasswordField")->isVisible());
  EXPECT_TRUE(child<QWidget>(editor, QStringLiteral("changedHelp"))->isVisible());
  EXPECT_EQ(editor.confirmButton()->text(), textOf(*model_, TextKey::changePassword));

  // "1111" is not the stored "2468", so the model answers with its incorrect-password text and the
  // sheet stays open with empty fields.
  enter(editor, QStringLiteral("1111"), QStringLiteral("97531"));
  QTest::keyClick(field(editor, "confirmationField"), Qt::Key_Return);
  ASSERT_TRUE(fakes::spinUntil([&] { return !editor.isWorking(); }));
  EXPECT_EQ(errorText(editor), textOf(*model_, TextKey::incorrectPassword));
  EXPECT_TRUE(allEmpty(editor));
  EXPECT_TRUE(editor.isVisible());
  EXPECT_FALSE(passwordChangedShown());

  enter(editor, kAppPassword, QStringLiteral("97531"));
  QTest::keyClick(field(editor, "confirmationField"), Qt::Key_Return);
  // The old error disappears as soon as the second attempt begins, before it finishes.
  EXPECT_EQ(errorText(editor), QString()) << "cleared as the next attempt starts";
  ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<PasswordEditor>(); }));
  EXPECT_TRUE(passwordChangedShown());
}

TEST_F(PasswordEditorTest, AVaultsPasswordChangesOnlyWithItsCurrentPassword) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  PasswordEditor& editor = openEditor(PasswordTarget::vault(vault));
  EXPECT_EQ(child<QLabel>(editor, QStringLiteral("vaultName"))->text(), QStringLiteral("Work"));
  EXPECT_EQ(editor.confirmButton()->text(), textOf(*model_, TextKey::changePassword));
  EXPECT_FALSE(child<QWidget>(editor, QStringLiteral("changedHelp"))->isVisible());

  // Without a current password the confirm button stays disabled even though the new one is
  // confirmed.
  enter(editor, {}, QStringLiteral("8642"));
  EXPECT_FALSE(editor.confirmButton()->isEnabled()) << "no current password";
  // "0000" is wrong for the image, whose fake password is "1234", so the change fails with the
  // sheet's own message and no model alert.
  QTest::keyClicks(field(editor, "currentPasswordField"), QStringLiteral("0000"));
  ASSERT_TRUE(editor.confirmButton()->isEnabled());
  QTest::mouseClick(editor.confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return !editor.isWorking(); }));
  EXPECT_EQ(errorText(editor), textOf(*model_, TextKey::passwordChangeFailed));
  EXPECT_TRUE(allEmpty(editor));
  EXPECT_FALSE(model_->alert()) << "the message is the sheet's own";
  EXPECT_FALSE(passwordChangedShown());

  // After a change to letters, the tool holds the new password and the vault's stored kind
  // follows.
  child<PasswordKindPicker>(editor, QStringLiteral("kindPicker"))->setKind(PasswordKind::letters);
  enter(editor, QStringLiteral("1234"), QStringLiteral("abcd"));
  QTest::mouseClick(editor.confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<PasswordEditor>(); }));
  EXPECT_EQ(platform.tool().password(vault.path), "abcd");
  EXPECT_EQ(model_->preferences().vaults.front().passwordKind, PasswordKind::letters);
  EXPECT_TRUE(passwordChangedShown());
}

TEST_F(PasswordEditorTest, CancellingAndOpeningAgainStartsEmpty) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  PasswordEditor& first = openEditor(PasswordTarget::vault(vault));
  enter(first, QStringLiteral("1234"), QStringLiteral("5678"));
  QTest::mouseClick(first.cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(allEmpty(first));
  EXPECT_FALSE(view_->passwordTarget());

  PasswordEditor& again = openEditor(PasswordTarget::vault(vault));
  EXPECT_TRUE(allEmpty(again));
  EXPECT_EQ(errorText(again), QString());
  // No change was ever attempted against the tool, so cancelling sent nothing.
  EXPECT_EQ(platform.tool().count("chpass"), 0);
}

}  // namespace
}  // namespace corvina
