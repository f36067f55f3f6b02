/*
 * Tests the app-password lock over the content view. The tests cover the lock screen and its modal
 * sheet, and the cancelling of open forms when the app locks again. They check that nothing covers
 * the window without a password and that forms opened during the launch check stay open. They also
 * check that the sheet answers its request as failed however it closes, that it is disabled while
 * verifying, the password length rule, and that the typed password is wiped. Verification runs off
 * the main thread, so tests spin the event loop until results arrive.
 */
#include "ViewTest.h"

#include "views/AppAuthenticationForm.h"
#include "views/PhraseBreaks.h"
#include "views/Sidebar.h"
#include "views/Texts.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace corvina {
namespace {

using lockcore::TextKey;

class AuthenticationTest : public ViewTest {
protected:
  AppAuthenticationForm* waitForSheet(const ContentView& view) {
    // The sheet may appear only after the event loop runs, so the loop spins until it exists and
    // is visible; on a timeout a failure is recorded and whatever the view holds, possibly null,
    // is returned.
    EXPECT_TRUE(
        fakes::spinUntil([&] { return view.authenticationSheet() && view.authenticationSheet()->isVisible(); }));
    return view.authenticationSheet();
  }

  static QLineEdit* passwordField(AppAuthenticationForm& sheet) {
    return child<QLineEdit>(sheet, QStringLiteral("passwordField"));
  }
};

TEST_F(AuthenticationTest, TheLockScreenCoversEverythingAndOnlyTheSheetCanBeUsed) {
  seedAppPassword();
  ContentView& view = show();
  AppAuthenticationForm* sheet = waitForSheet(view);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(view.isCovered());
  EXPECT_TRUE(child<QWidget>(view, QStringLiteral("lockScreen"))->isVisible());
  EXPECT_FALSE(child<QWidget>(view, QStringLiteral("splitView"))->isVisible());
  EXPECT_FALSE(view.sidebar()->pageList()->isVisible());
  // Being the active modal widget means other windows of the application take no input while the
  // sheet is up.
  EXPECT_EQ(QApplication::activeModalWidget(), sheet);
  EXPECT_TRUE(sheet->isModal());

  // Closing the sheet leaves the window covered; the lock screen's button asks again.
  QTest::keyClick(sheet, Qt::Key_Escape);
  // Escape drops the pending request but not the cover: the window stays covered until a password
  // is accepted.
  EXPECT_FALSE(model_->appPassword().authenticationRequest());
  EXPECT_TRUE(view.isCovered());
  EXPECT_EQ(view.authenticationSheet(), nullptr);

  auto* unlock = child<QPushButton>(view, QStringLiteral("unlockButton"));
  ASSERT_NE(unlock, nullptr);
  EXPECT_TRUE(unlock->isVisible());
  EXPECT_EQ(unlock->text(), textOf(*model_, TextKey::unlock));
  QTest::mouseClick(unlock, Qt::LeftButton);
  sheet = waitForSheet(view);
  ASSERT_NE(sheet, nullptr);
  QTest::keyClicks(passwordField(*sheet), kAppPassword);
  QTest::keyClick(passwordField(*sheet), Qt::Key_Return);
  // Verification is asynchronous, so the test spins until the cover lifts.
  ASSERT_TRUE(fakes::spinUntil([&] { return !view.isCovered(); }));
  EXPECT_TRUE(child<QWidget>(view, QStringLiteral("splitView"))->isVisible());
  EXPECT_EQ(view.authenticationSheet(), nullptr);

  // The person went away: the window is covered again.
  model_->appPassword().lockApp();
  EXPECT_TRUE(view.isCovered());
  EXPECT_TRUE(child<QWidget>(view, QStringLiteral("lockScreen"))->isVisible());
}

TEST_F(AuthenticationTest, LockingTheWindowCancelsWhatItsSheetsAndConfirmationsHeld) {
  seedAppPassword();
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  ContentView& view = show();
  unlockWindow();

  // A QPointer turns null if the field is destroyed, so the check after locking holds whether the
  // form was deleted or only emptied.
  QPointer<QLineEdit> typed;
  const struct {
    const char* description;
    std::function<void()> open;
    std::function<bool()> isOpen;
  } cases[] = {
      {"the unlock form with a password half typed",
       [&] {
         view.showUnlock(vault);
         typed = view.findChild<QLineEdit*>(QStringLiteral("passwordField"));
         ASSERT_NE(typed, nullptr);
         QTest::keyClicks(typed, QStringLiteral("12"));
       },
       [&] { return view.unlocking().has_value(); }},
      {"a deletion to confirm", [&] { view.confirmDeletion(vault); }, [&] { return view.deleting().has_value(); }},
  };
  for (const auto& [description, open, isOpen] : cases) {
    SCOPED_TRACE(description);
    open();
    ASSERT_TRUE(isOpen());
    // Locking must close whichever form is open and leave no typed text behind.
    model_->appPassword().lockApp();  // the person went away
    EXPECT_TRUE(view.isCovered());
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(typed.isNull() || typed->text().isEmpty());
    // Events are drained so that work queued by locking has run before the window is unlocked for
    // the next case.
    fakes::drainEvents();
    // offerUnlock followed by unlockWindow restores the unlocked state that each case starts from.
    view.offerUnlock();
    unlockWindow();
  }
  // Both cases ended by locking, never by confirming, so the vault is still listed and its file
  // still exists.
  EXPECT_EQ(model_->preferences().vaults.size(), 1U) << "nothing was confirmed";
  EXPECT_TRUE(platform.tool().exists(vault.path));
}

TEST_F(AuthenticationTest, WithoutAnAppPasswordNothingCoversTheWindow) {
  ContentView& view = show();
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->appPassword().isAppUnlocked(); }));
  EXPECT_FALSE(view.isCovered());
  EXPECT_EQ(view.authenticationSheet(), nullptr);
}

// At launch the window stands covered until the password's status is known; that is no lock.
TEST_F(AuthenticationTest, WhatOpensWhileThePasswordIsCheckedAtLaunchStaysOpen) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  // The model and view are built by hand, not through the fixture's helpers, and the removal
  // confirmation is opened before the password's status has loaded.
  model_ = std::make_unique<AppModel>(platform.services(), settingsPath(), false);
  view_ = std::make_unique<ContentView>(*model_);
  view_->confirmRemoval(vault);
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->appPassword().credentialStatusLoaded(); }));
  view_->show();
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->appPassword().isAppUnlocked(); }));
  fakes::drainEvents();
  // The confirmation opened during the launch check is still there once the app is unlocked.
  ASSERT_NE(view_->confirmationBox(), nullptr);
  EXPECT_TRUE(view_->confirmationBox()->isVisible());
}

TEST_F(AuthenticationTest, TheSheetAnswersItsRequestAsFailedHoweverItCloses) {
  seedAppPassword();
  ContentView& view = show();
  unlockWindow();

  const struct {
    const char* description;
    std::function<void(AppAuthenticationForm&)> close;
  } closings[] = {
      {"Cancel", [](AppAuthenticationForm& sheet) { QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton); }},
      {"Escape", [](AppAuthenticationForm& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }},
      {"the window's close button", [](AppAuthenticationForm& sheet) { sheet.close(); }},
      // Last: the window goes away with the sheet.
      {"the window going away", [this](AppAuthenticationForm&) { view_.reset(); }},
  };
  for (const auto& [description, close] : closings) {
    SCOPED_TRACE(description);
    // asked holds the pending authentication so that its answer can be read once the sheet has
    // closed.
    fakes::Running<bool> asked(model_->appPassword().authenticate());
    AppAuthenticationForm* sheet = waitForSheet(view);
    ASSERT_NE(sheet, nullptr);
    // The sheet serves exactly the request the model currently holds.
    EXPECT_EQ(sheet->request(), *model_->appPassword().authenticationRequest());
    QTest::keyClicks(passwordField(*sheet), QStringLiteral("13"));

    close(*sheet);
    // Each way of closing answers false and clears the request, even with text typed in the field.
    EXPECT_FALSE(asked.result());
    EXPECT_FALSE(model_->appPassword().authenticationRequest());
    // After the last case the view no longer exists, so the check on it is skipped.
    if (view_) {
      EXPECT_EQ(view.authenticationSheet(), nullptr);
    }
  }
}

TEST_F(AuthenticationTest, WhileVerifyingTheSheetIsDisabledAndCannotBeDismissed) {
  seedAppPassword();
  ContentView& view = show();
  AppAuthenticationForm* sheet = waitForSheet(view);
  ASSERT_NE(sheet, nullptr);
  QLineEdit* field = passwordField(*sheet);

  QTest::keyClicks(field, QStringLiteral("1111"));
  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  // The verification runs off the main thread; nothing has come back yet.
  EXPECT_TRUE(sheet->isWorking());
  // The field is emptied as soon as its password is handed over.
  EXPECT_EQ(field->text(), QString());
  EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(sheet->confirmButton()->isEnabled());
  EXPECT_FALSE(sheet->cancelButton()->isEnabled());
  // Neither Escape nor close() dismisses the sheet while it is working.
  QTest::keyClick(sheet, Qt::Key_Escape);
  sheet->close();
  EXPECT_TRUE(sheet->isVisible());

  ASSERT_TRUE(fakes::spinUntil([&] { return !sheet->isWorking(); }));
  auto* error = child<QWidget>(*sheet, QStringLiteral("errorText"));
  EXPECT_TRUE(error->isVisible());
  // A wrong password shows the error, enables the field again and leaves the request pending for
  // another try.
  EXPECT_EQ(withoutPhraseJoiners(error->property("text").toString()), textOf(*model_, TextKey::incorrectPassword));
  EXPECT_TRUE(field->isEnabled());
  EXPECT_TRUE(model_->appPassword().authenticationRequest());

  // The next attempt clears the message first.
  QTest::keyClicks(field, QStringLiteral("2222"));
  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  // The error is hidden as soon as the next attempt starts, before that attempt's result is known.
  EXPECT_FALSE(error->isVisible());
  ASSERT_TRUE(fakes::spinUntil([&] { return !sheet->isWorking(); }));

  QTest::keyClick(sheet, Qt::Key_Escape);
  EXPECT_FALSE(model_->appPassword().authenticationRequest());
  EXPECT_TRUE(view.isCovered());
}

TEST_F(AuthenticationTest, TheUnlockButtonNeedsOneToThirtyCharacters) {
  seedAppPassword();
  ContentView& view = show();
  AppAuthenticationForm* sheet = waitForSheet(view);
  ASSERT_NE(sheet, nullptr);
  QLineEdit* field = passwordField(*sheet);
  EXPECT_EQ(sheet->confirmButton()->text(), textOf(*model_, TextKey::unlock));
  EXPECT_EQ(field->placeholderText(), textOf(*model_, TextKey::appPassword));

  const struct {
    QString password;
    bool enabled;
  } cases[] = {{QStringLiteral(""), false},
               {QStringLiteral("1"), true},
               {QString(30, QLatin1Char('7')), true},
               {QString(31, QLatin1Char('7')), false}};
  // The edge cases are empty, 1, 30 and 31 characters; the button is enabled only for lengths 1
  // through 30.
  for (const auto& [password, enabled] : cases) {
    SCOPED_TRACE(password.size());
    // The field keeps the last case, 31 characters, so the Return below is pressed while the
    // button is disabled.
    field->setText(password);
    EXPECT_EQ(sheet->confirmButton()->isEnabled(), enabled);
  }
  // Return does nothing while the button is disabled.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(sheet->isWorking());
}

TEST_F(AuthenticationTest, TheTypedPasswordIsOverwrittenOnceVerified) {
  seedAppPassword();
  ContentView& view = show();
  AppAuthenticationForm* sheet = waitForSheet(view);
  ASSERT_NE(sheet, nullptr);
  QLineEdit* field = passwordField(*sheet);
  QTest::keyClicks(field, QStringLiteral("1357"));
  // Shares the field's buffer, the one the sheet hands over.
  const QString typed = field->text();

  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(fakes::spinUntil([&] { return !sheet->isWorking(); }));
  // The wipe happens after verification, so the test spins until every character of typed is a
  // null character.
  EXPECT_TRUE(fakes::spinUntil([&] { return std::ranges::all_of(typed, [](QChar c) { return c.isNull(); }); }))
      << typed.toStdString();
}

}  // namespace
}  // namespace corvina
