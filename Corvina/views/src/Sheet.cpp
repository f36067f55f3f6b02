/*
 * A fixed-width dialog with a form area, a busy indicator with its text, and Cancel and confirm
 * buttons, for subclasses to fill and drive through canConfirm, confirm, retranslate and closing.
 * While setWorking(true) is in effect, the form and Cancel are disabled and reject and window
 * close are ignored. done takes effect once: it clears the registered password fields, calls
 * closing, closes the dialog and emits closed. The height is refitted to the wrapped content on
 * present, on show and on each language change.
 */
#include "views/Sheet.h"

#include "views/BusyIndicator.h"
#include "views/ProminentButton.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvina {

Sheet::Sheet(AppModel& model, int width, QWidget* parent)
    : QDialog(parent),
      model_(model),
      form_(new QWidget),
      body_(new QVBoxLayout(form_)),
      busyIndicator_(new BusyIndicator(16)),
      busyText_(new TextLabel(TextStyle::caption, Tone::secondary)),
      cancel_(new QPushButton),
      confirm_(new ProminentButton) {
  setFixedWidth(width);
  // A sheet is neither minimised nor maximised on its own.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(10);

  busyIndicator_->hide();
  busyText_->hide();
  busyText_->setWordWrap(false);
  // Confirm is the default button, so Enter confirms. Cancel is kept from becoming the default
  // when it takes focus.
  confirm_->setDefault(true);
  cancel_->setAutoDefault(false);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  confirm_->setObjectName(QStringLiteral("confirmButton"));
  connect(cancel_, &QPushButton::clicked, this, &Sheet::reject);
  // Checks working_ and canConfirm again at click time, because the button's enabled state changes
  // only when refreshConfirm runs.
  connect(confirm_, &QPushButton::clicked, this, [this] {
    if (!working_ && canConfirm()) confirm();
  });

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(busyIndicator_);
  buttons->addWidget(busyText_);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 22, 24, 18);
  layout->setSpacing(18);
  layout->addWidget(form_);
  layout->addLayout(buttons);

  // Buttons first, then the subclass's texts, then the height, since new text can wrap onto a
  // different number of lines.
  connect(&model_, &AppModel::languageChanged, this, [this] {
    retranslateButtons();
    retranslate();
    fitToContent();
  });
  // Only the button and busy texts are set here; retranslate is not called from this constructor.
  retranslateButtons();
}

void Sheet::present() {
  refreshConfirm();
  fitToContent();
  // Attached below the top of the window it belongs to, as sheets are, so the window's
  // content stays in sight beneath it.
  if (const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible()) {
    const QRect frame = owner->geometry();
    // Centred on the owner window, kTopOffset below its top. For example, an owner at x 100 that
    // is 800 wide and a sheet 400 wide give x = 100 + 400 / 2 = 300. When there is no visible
    // owner, the position is left as it is.
    move(frame.x() + (frame.width() - width()) / 2, frame.y() + kTopOffset);
  }
  // open() shows the dialog modal to its window and returns immediately, without waiting for a
  // result.
  open();
}

// Goes straight to done, so unlike reject it closes the sheet even while it is working.
void Sheet::dismiss() { done(QDialog::Rejected); }

void Sheet::reject() {
  if (working_) return;
  QDialog::reject();
}

void Sheet::done(int result) {
  // Makes any later call a no-op, so closing and closed run once even when dismiss and reject both
  // end here.
  if (closed_) return;
  closed_ = true;
  for (const QPointer<QLineEdit>& field : std::as_const(passwordFields_)) {
    // A QPointer turns null once its field is destroyed, so deleted fields are skipped rather than
    // cleared.
    if (field) field->clear();
  }
  closing();
  QDialog::done(result);
  emit closed();
}

void Sheet::closeEvent(QCloseEvent* event) {
  if (working_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void Sheet::showEvent(QShowEvent* event) {
  // Only now, polished in its final fonts, does the form know the height its wrapped texts need.
  fitToContent();
  QDialog::showEvent(event);
}

void Sheet::setWorking(bool working) {
  // A repeated value returns early, so a second setWorking(true) does not overwrite the saved
  // focus.
  if (working_ == working) return;
  working_ = working;
  // Disabling the form takes focus from its fields. The widget saved here gets focus back once the
  // work ends.
  if (working) focusBeforeWork_ = focusWidget();
  form_->setEnabled(!working);
  cancel_->setEnabled(!working);
  busyIndicator_->setVisible(working);
  busyText_->setVisible(working && showsBusyText_);
  refreshConfirm();
  if (!working && focusBeforeWork_) focusBeforeWork_->setFocus();
}

void Sheet::setShowsBusyText(bool shows) {
  showsBusyText_ = shows;
  busyText_->setVisible(working_ && showsBusyText_);
}

void Sheet::refreshConfirm() { confirm_->setEnabled(!working_ && canConfirm()); }

void Sheet::clearOnClose(QLineEdit* passwordField) { passwordFields_.append(passwordField); }

void Sheet::fitToContent() {
  // adjustSize() would measure the wrapped texts at the preferred width, not the fixed one.
  layout()->activate();
  // With wrapping labels, the height is computed for the fixed width. Otherwise the size hint's
  // height is used.
  setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height());
}

void Sheet::retranslateButtons() {
  cancel_->setText(textOf(model_, lockcore::TextKey::cancel));
  busyText_->setText(textOf(model_, lockcore::TextKey::busy));
  // The indicator's accessible name follows the busy text, so it is announced in the current
  // language.
  busyIndicator_->setAccessibleName(busyText_->text());
}

}  // namespace corvina
