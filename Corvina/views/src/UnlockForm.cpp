/*
 * A sheet that unlocks one stored vault. It shows the vault's name, takes a password and passes it
 * to the model, and calls accept only when the model reports success. Each edit of the field
 * re-runs refreshConfirm, which relies on canConfirm.
 */
#include "views/UnlockForm.h"

#include "views/PasswordText.h"
#include "views/SheetTitle.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvina {

using lockcore::TextKey;

UnlockForm::UnlockForm(AppModel& model, lockcore::Vault vault, QWidget* parent)
    : Sheet(model, 460, parent),
      vault_(std::move(vault)),
      title_(new SheetTitle(Symbol::keyHorizontal)),
      password_(new QLineEdit),
      help_(new TextLabel(TextStyle::body, Tone::secondary)) {
  setObjectName(QStringLiteral("unlockForm"));
  password_->setObjectName(QStringLiteral("passwordField"));
  password_->setEchoMode(QLineEdit::Password);
  clearOnClose(password_);

  auto* name = new TextLabel(TextStyle::headline);
  name->setObjectName(QStringLiteral("vaultName"));
  name->setText(fromUtf8(vault_.name));

  body()->addWidget(title_);
  body()->addWidget(name);
  body()->addSpacing(2);
  body()->addWidget(password_);
  body()->addWidget(help_);

  connect(password_, &QLineEdit::textChanged, this, &UnlockForm::refreshConfirm);
  retranslate();
  password_->setFocus();
}

void UnlockForm::retranslate() {
  const QString unlock = textOf(model(), TextKey::unlock);
  setWindowTitle(unlock);
  title_->setText(unlock);
  const QString password = textOf(model(), TextKey::password);
  password_->setPlaceholderText(password);
  password_->setAccessibleName(password);
  help_->setText(textOf(model(), TextKey::unlockHelp));
  confirmButton()->setText(unlock);
}

// Any character, even a single space, allows confirming; only an empty field blocks it.
bool UnlockForm::canConfirm() const { return !password_->text().isEmpty(); }

void UnlockForm::confirm() {
  setWorking(true);
  // The text is copied into a shared PasswordText that the callback holds, so it lives until the
  // unlock result arrives. The field is cleared at once; through textChanged, that also re-runs
  // refreshConfirm.
  const auto password = std::make_shared<const PasswordText>(password_->text());
  password_->clear();
  QCoro::connect(model().unlock(vault_, password->text()), this, [this, password](bool unlocked) {
    setWorking(false);
    if (unlocked) accept();
  });
}

}  // namespace corvina
