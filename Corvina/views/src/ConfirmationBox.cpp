/*
 * A modal message box that asks the person to confirm an action, with the subject named under the
 * title. Its texts are stored as keys, so retranslate can redo them after a language change. A
 * destructive box shows a warning icon and a destructive button, and makes cancel the default.
 */
#include "views/ConfirmationBox.h"

#include "views/PhraseBreaks.h"
#include "views/ProminentButton.h"
#include "views/Texts.h"

#include <QLabel>
#include <QPushButton>

#include <utility>

namespace corvina {

using lockcore::TextKey;

namespace {

// Wide enough that the help text reads as a paragraph, not a column of short lines.
constexpr int kTextWidth = 380;

}  // namespace

ConfirmationBox::ConfirmationBox(const AppModel& model, Texts texts, QString subject, bool destructive, QWidget* parent)
    : QMessageBox(parent), model_(model), texts_(texts), subject_(std::move(subject)) {
  setObjectName(QStringLiteral("confirmation"));
  setIcon(destructive ? QMessageBox::Warning : QMessageBox::Question);
  setWindowTitle(QStringLiteral("Tessary"));
  setWindowModality(Qt::WindowModal);
  QPushButton* confirmButton =
      destructive ? new ProminentButton(nullptr, ProminentButton::Kind::destructive) : new QPushButton;
  // The role tells retranslate and isConfirmed which button this is.
  addButton(confirmButton, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
  QPushButton* cancelButton = addButton(QString(), QMessageBox::RejectRole);
  confirmButton->setObjectName(QStringLiteral("confirmButton"));
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  setEscapeButton(cancelButton);
  // On a destructive box, pressing Enter cancels instead of confirming.
  setDefaultButton(destructive ? cancelButton : confirmButton);
  retranslate();
  // Widens the informative label, looked up by its object name, only if the box has one.
  if (auto* help = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) help->setMinimumWidth(kTextWidth);
}

void ConfirmationBox::retranslate() {
  // The thing it is about, named under the action, so the help below stays one paragraph.
  const QString title = keepJapanesePhrasesTogether(textOf(model_, texts_.title));
  setText(subject_.isEmpty() ? title : title + QLatin1Char('\n') + subject_);
  setInformativeText(keepJapanesePhrasesTogether(textOf(model_, texts_.message)));
  for (QAbstractButton* button : buttons()) {
    // Buttons are told apart by role, so no button pointers need to be stored.
    const bool cancel = buttonRole(button) == QMessageBox::RejectRole;
    button->setText(textOf(model_, cancel ? TextKey::cancel : texts_.confirm));
  }
}

bool ConfirmationBox::isConfirmed() const {
  QAbstractButton* clicked = clickedButton();
  // False when no button was clicked or when the clicked one is cancel, which Escape also presses.
  return clicked && buttonRole(clicked) != QMessageBox::RejectRole;
}

}  // namespace corvina
