/*
 * Tests the unlock sheet that is opened from a vault's row on the vaults page, against a fake disk
 * tool. Each test seeds one locked vault, opens its sheet through the row's unlock button and then
 * types, clicks or presses keys. The fake's attach count and its held gates show whether and when
 * the sheet reached the tool. The view's unlocking value and the model's alert show the outcome.
 */
#include "VaultViewTest.h"

#include "views/BusyIndicator.h"
#include "views/Texts.h"
#include "views/UnlockForm.h"
#include "views/VaultRow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace corvina {
namespace {

using lockcore::TextKey;

class UnlockFormTest : public VaultViewTest {
protected:
  // A locked vault with the password "1234", its unlock sheet opened from its row.
  UnlockForm& openForm() {
    Preferences preferences;
    vault_ = seedVault(preferences, "Work");
    seed(preferences);
    showVaults();
    // The refresh must complete so that the row for the vault exists and can be clicked.
    refreshNow();
    QTest::mouseClick(child<QPushButton>(*row(vault_), QStringLiteral("unlockButton")), Qt::LeftButton);
    auto* form = openSheet<UnlockForm>();
    EXPECT_NE(form, nullptr);
    return *form;
  }

  static QLineEdit* passwordField(const UnlockForm& form) {
    return child<QLineEdit>(form, QStringLiteral("passwordField"));
  }

  lockcore::Vault vault_;
};

TEST_F(UnlockFormTest, ShowsTheVaultAndNeedsAPassword) {
  UnlockForm& form = openForm();
  EXPECT_EQ(view_->unlocking(), vault_);
  EXPECT_EQ(form.vault(), vault_);
  EXPECT_EQ(child<QLabel>(form, QStringLiteral("vaultName"))->text(), QStringLiteral("Work"));
  EXPECT_EQ(form.confirmButton()->text(), textOf(*model_, TextKey::unlock));
  EXPECT_EQ(passwordField(form)->echoMode(), QLineEdit::Password);
  // The password field has focus from the start, so typing goes straight into it.
  EXPECT_EQ(form.focusWidget(), passwordField(form));

  EXPECT_FALSE(form.confirmButton()->isEnabled());
  // An empty field keeps confirm disabled, and Return does not get round that: no attach call is
  // made.
  QTest::keyClick(passwordField(form), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isWorking());
  EXPECT_EQ(platform.tool().count("attach"), 0);
}

TEST_F(UnlockFormTest, AWrongPasswordLeavesTheSheetOpenWithAnEmptyFieldAndTheRightOneClosesIt) {
  UnlockForm& form = openForm();
  QTest::keyClicks(passwordField(form), QStringLiteral("9999"));
  QTest::keyClick(passwordField(form), Qt::Key_Return);
  EXPECT_EQ(passwordField(form)->text(), QString()) << "taken at once";
  // The wrong password is checked while the sheet waits, and the alert is read only after the
  // sheet stops working.
  ASSERT_TRUE(fakes::spinUntil([&] { return !form.isWorking(); }));
  EXPECT_EQ(model_->alert(), TextKey::incorrectPassword);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(passwordField(form)->text(), QString());
  EXPECT_FALSE(form.confirmButton()->isEnabled());
  // The alert box is closed with its first button before the second try.
  QTest::mouseClick(view_->alertBox()->buttons().front(), Qt::LeftButton);

  QTest::keyClicks(passwordField(form), QStringLiteral("1234"));
  QTest::keyClick(passwordField(form), Qt::Key_Return);
  ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<UnlockForm>(); }));
  EXPECT_FALSE(view_->unlocking());
  EXPECT_TRUE(platform.tool().isAttached(vault_.path));
  EXPECT_EQ(row(vault_)->state(), VaultState::unlocked);
  EXPECT_FALSE(model_->alert());
}

TEST_F(UnlockFormTest, WhileUnlockingTheSheetShowsProgressAndEscapeDoesNothing) {
  UnlockForm& form = openForm();
  // The gate stops the next attach call at the tool, so the working state can be inspected while
  // the call is pending.
  const auto gate = platform.tool().holdNext("attach");
  QTest::keyClicks(passwordField(form), QStringLiteral("1234"));
  QTest::mouseClick(form.confirmButton(), Qt::LeftButton);
  EXPECT_TRUE(form.isWorking());
  EXPECT_TRUE(child<BusyIndicator>(form, QString())->isVisible());
  EXPECT_FALSE(passwordField(form)->isEnabled());
  EXPECT_FALSE(form.confirmButton()->isEnabled());

  // Waiting until the call has entered the tool makes sure Escape and close are tried during the
  // operation, not before it starts.
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  QTest::keyClick(&form, Qt::Key_Escape);
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(view_->unlocking(), vault_);
  // Releasing the gate lets the correct password finish, and the sheet then closes by itself.
  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<UnlockForm>(); }));
}

TEST_F(UnlockFormTest, EscapeClosesItWhenIdleAndTheTypedPasswordGoesWithIt) {
  UnlockForm& form = openForm();
  QLineEdit* field = passwordField(form);
  QTest::keyClicks(field, QStringLiteral("12"));
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  // The two typed characters are gone once the sheet hides, and the tool is never asked to attach.
  EXPECT_EQ(field->text(), QString());
  EXPECT_FALSE(view_->unlocking());
  EXPECT_EQ(platform.tool().count("attach"), 0);
}

}  // namespace
}  // namespace corvina
