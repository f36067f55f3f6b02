/*
 * Implements the shared view-test fixture: building the window content on the model, answering the
 * app-password sheet shown at launch, and committing text the way an input method does.
 */
#include "ViewTest.h"

#include "views/AppAuthenticationForm.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace corvina {

// Teardown order: the fakes release anything they are holding so pending work can finish, then the
// view goes, then the queued events and deletions run before the model does.
ViewTest::~ViewTest() {
  platform.releaseAll();
  view_.reset();
  fakes::drainEvents();
}

ContentView& ViewTest::show(SheetFactory sheets) {
  // Starts the model on first use, so a test may seed before or let show start it.
  if (!model_) startModel();
  view_ = std::make_unique<ContentView>(*model_, std::move(sheets));
  // A fixed size gives every test the same layout.
  view_->resize(1080, 760);
  view_->show();
  fakes::drainEvents();
  return *view_;
}

void ViewTest::unlockWindow() {
  ASSERT_TRUE(fakes::spinUntil([this] { return view_->authenticationSheet() != nullptr; }));
  AppAuthenticationForm* sheet = view_->authenticationSheet();
  QTest::keyClicks(child<QLineEdit>(*sheet, QStringLiteral("passwordField")), kAppPassword);
  QTest::keyClick(sheet, Qt::Key_Return);
  // Waits for both the model's unlock and the sheet's closing, so the window is usable when this
  // returns.
  ASSERT_TRUE(
      fakes::spinUntil([this] { return model_->appPassword().isAppUnlocked() && !view_->authenticationSheet(); }));
}

void ViewTest::commitText(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  // Delivers the text as one commit event rather than key presses.
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(field, &commit);
}

}  // namespace corvina
