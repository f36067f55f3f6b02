#include "ViewTest.h"

#include "views/AppAuthenticationForm.h"

#include <QLineEdit>
#include <QTest>

namespace corvina {

ViewTest::~ViewTest() {
  platform.releaseAll();
  view_.reset();
  fakes::drainEvents();
}

ContentView& ViewTest::show(SheetFactory sheets) {
  if (!model_) startModel();
  view_ = std::make_unique<ContentView>(*model_, std::move(sheets));
  view_->resize(1080, 760);
  view_->show();
  fakes::drainEvents();
  return *view_;
}

void ViewTest::unlockWindow() {
  ASSERT_TRUE(fakes::spinUntil([this] { return view_->authenticationSheet() != nullptr; }));
  AppAuthenticationForm* sheet = view_->authenticationSheet();
  QTest::keyClicks(child<QLineEdit>(*sheet, "passwordField"), kAppPassword);
  QTest::keyClick(sheet, Qt::Key_Return);
  ASSERT_TRUE(fakes::spinUntil([this] { return model_->isAppUnlocked() && !view_->authenticationSheet(); }));
}

}  // namespace corvina
