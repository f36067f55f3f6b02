/*
 * Checks the shared behaviour of modal sheets through a small subclass whose only field is a
 * password line. The fixture parents each sheet to the shown content view, counts its closed
 * signal and presents it, and the tests then drive it with simulated keys and clicks. Whether a
 * sheet confirms depends on canConfirm and on its working state. Escape, close and reject are
 * refused while it works but dismiss is not, and the field is emptied whenever the sheet closes.
 */
#include "ViewTest.h"

#include "views/Sheet.h"
#include "views/Texts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace corvina {
namespace {

using lockcore::TextKey;

// A form with one password field that may be confirmed once the field holds text.
class PasswordSheet final : public Sheet {
public:
  // The 460 given to Sheet is the width the first test reads back.
  PasswordSheet(AppModel& model, QWidget* parent) : Sheet(model, 460, parent), field(new QLineEdit) {
    body()->addWidget(field);
    // Registering the field makes the sheet empty it on closing, which is why the escape and
    // dismiss tests find no text left.
    clearOnClose(field);
    // Each edit re-evaluates canConfirm, so the confirm button follows whether the field is empty.
    connect(field, &QLineEdit::textChanged, this, &PasswordSheet::refreshConfirm);
    // Called once here so the button has its text before any language change; the language test
    // shows the sheet calls the override again later.
    retranslate();
  }

  using Sheet::setWorking;

  QLineEdit* field;
  // Counts calls to confirm, so a test can tell a refused Return or click from an accepted one.
  int confirmations = 0;

protected:
  void retranslate() override { confirmButton()->setText(textOf(model(), TextKey::save)); }
  bool canConfirm() const override { return !field->text().isEmpty(); }
  void confirm() override { ++confirmations; }
};

class SheetTest : public ViewTest {
protected:
  PasswordSheet& open() {
    ContentView& view = show();
    sheet_ = new PasswordSheet(*model_, &view);
    // Counting closed lets the tests check it is emitted exactly once per closing.
    QObject::connect(sheet_, &Sheet::closed, [this] { ++closedCount_; });
    sheet_->present();
    return *sheet_;
  }

  PasswordSheet* sheet_ = nullptr;
  int closedCount_ = 0;
};

TEST_F(SheetTest, ReturnConfirmsOnlyWhatMayBeConfirmed) {
  PasswordSheet& sheet = open();
  EXPECT_TRUE(sheet.isModal());
  EXPECT_EQ(sheet.width(), 460);
  EXPECT_EQ(sheet.cancelButton()->text(), textOf(*model_, TextKey::cancel));

  // With the field empty canConfirm is false, so Return must leave the count at 0.
  QTest::keyClick(sheet.field, Qt::Key_Return);
  EXPECT_EQ(sheet.confirmations, 0);
  QTest::keyClicks(sheet.field, QStringLiteral("secret"));
  QTest::keyClick(sheet.field, Qt::Key_Return);
  EXPECT_EQ(sheet.confirmations, 1);

  // While working, a click on the confirm button does not reach confirm, so the count stays at 1.
  sheet.setWorking(true);
  QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
  EXPECT_EQ(sheet.confirmations, 1);
}

TEST_F(SheetTest, EscapeAndCloseAreRefusedWhileWorkingButTheOwnerCanDismiss) {
  PasswordSheet& sheet = open();
  QTest::keyClicks(sheet.field, QStringLiteral("secret"));
  sheet.setWorking(true);
  EXPECT_FALSE(sheet.field->isEnabled());
  // Escape, close and reject are three separate ways out, and each is refused while working.
  QTest::keyClick(&sheet, Qt::Key_Escape);
  sheet.close();
  sheet.reject();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(closedCount_, 0);

  // dismiss closes even while working; the second dismiss on the hidden sheet emits nothing more.
  sheet.dismiss();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.field->text(), QString()) << "the password does not stay behind";
  EXPECT_EQ(closedCount_, 1);
  sheet.dismiss();
  EXPECT_EQ(closedCount_, 1) << "closed() comes once";
}

TEST_F(SheetTest, EscapeCancelsWhileIdleAndClearsThePassword) {
  PasswordSheet& sheet = open();
  QTest::keyClicks(sheet.field, QStringLiteral("secret"));
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), QDialog::Rejected);
  EXPECT_EQ(sheet.field->text(), QString());
  EXPECT_EQ(closedCount_, 1);
}

TEST_F(SheetTest, ALanguageChangeRetranslatesTheButtons) {
  PasswordSheet& sheet = open();
  model_->setLanguage(QStringLiteral("ko"));
  EXPECT_EQ(sheet.cancelButton()->text(), textOf(lockcore::Language::korean, TextKey::cancel));
  EXPECT_EQ(sheet.confirmButton()->text(), textOf(lockcore::Language::korean, TextKey::save));
}

}  // namespace
}  // namespace corvina
