/*
 * A sheet that answers one app-password authentication request. The password goes to
 * submitAuthentication, and its reply either shows an error or shows none. Closing the sheet, or
 * tearing it down unclosed, reports the request as failed through finishAuthentication. While a
 * reply is pending the sheet is set working. The error key is kept so that the error is translated
 * again on a language change.
 */
#include "views/AppAuthenticationForm.h"

#include "views/PasswordText.h"
#include "views/SheetTitle.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include "LockCore/PasswordKind.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvina {

using lockcore::TextKey;

AppAuthenticationForm::AppAuthenticationForm(AppModel& model, AuthenticationRequest request, QWidget* parent)
    : Sheet(model, 460, parent),
      request_(request),
      title_(new SheetTitle(Symbol::lockAppDashed)),
      reason_(new TextLabel(TextStyle::body)),
      password_(new QLineEdit),
      help_(new TextLabel(TextStyle::caption, Tone::secondary)),
      error_(new TextLabel(TextStyle::callout, Tone::error)) {
  password_->setEchoMode(QLineEdit::Password);
  password_->setObjectName(QStringLiteral("passwordField"));
  error_->setObjectName(QStringLiteral("errorText"));
  error_->hide();
  // clearOnClose empties the field when the sheet closes.
  clearOnClose(password_);

  body()->addWidget(title_);
  body()->addWidget(reason_);
  body()->addSpacing(4);
  body()->addWidget(password_);
  body()->addWidget(help_);
  body()->addWidget(error_);

  // Each edit rechecks whether the sheet can be confirmed.
  connect(password_, &QLineEdit::textChanged, this, &AppAuthenticationForm::refreshConfirm);
  retranslate();
  password_->setFocus();
}

AppAuthenticationForm::~AppAuthenticationForm() {
  // A sheet torn down with its window never closed: its request must still be answered.
  if (!hasClosed()) model().appPassword().finishAuthentication(request_.id, false);
}

void AppAuthenticationForm::retranslate() {
  const QString title = textOf(model(), TextKey::appPassword);
  setWindowTitle(title);
  title_->setText(title);
  reason_->setText(textOf(model(), TextKey::authReason));
  password_->setPlaceholderText(title);
  password_->setAccessibleName(title);
  help_->setText(textOf(model(), TextKey::appPasswordHelp));
  if (errorKey_) error_->setText(textOf(model(), *errorKey_));
  confirmButton()->setText(textOf(model(), TextKey::unlock));
}

bool AppAuthenticationForm::canConfirm() const {
  const QString password = password_->text();
  // An empty password, or one whose characterCount exceeds kMaximumPasswordBytes, cannot be sent.
  return !password.isEmpty() && characterCount(password) <= static_cast<qsizetype>(lockcore::kMaximumPasswordBytes);
}

void AppAuthenticationForm::confirm() {
  setWorking(true);
  showError(std::nullopt);
  // The lambda shares this copy, so the text lives until the reply arrives, while the field is
  // cleared at once.
  const auto password = std::make_shared<const PasswordText>(password_->text());
  password_->clear();
  QCoro::connect(model().appPassword().submitAuthentication(request_.id, password->text()), this,
                 [this, password](std::optional<TextKey> error) {
                   // A reply without an error hides the error text.
                   showError(error);
                   setWorking(false);
                   password_->setFocus();
                 });
}

void AppAuthenticationForm::closing() { model().appPassword().finishAuthentication(request_.id, false); }

void AppAuthenticationForm::showError(std::optional<TextKey> error) {
  errorKey_ = error;
  error_->setVisible(error.has_value());
  if (error) error_->setText(textOf(model(), *error));
  // The error line appears or vanishes, so the sheet's height is refitted.
  fitToContent();
}

}  // namespace corvina
