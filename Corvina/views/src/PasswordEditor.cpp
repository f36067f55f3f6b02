/*
 * A sheet that sets or changes either the application password or a vault's password, as chosen by
 * the target. When the target is the application and no app password kind is known yet, it is a
 * first setting. In that case the current-password field and the changed-password help are hidden,
 * and the confirm button says set instead of change. confirm passes the texts to an asynchronous
 * model call. When the call completes, the sheet either shows the returned error key or closes.
 * The error key is kept so a language change can re-read its text.
 */
#include "views/PasswordEditor.h"

#include "views/NewPasswordFields.h"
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

PasswordEditor::PasswordEditor(AppModel& model, PasswordTarget target, QWidget* parent)
    : Sheet(model, 560, parent),
      target_(std::move(target)),
      title_(new SheetTitle(Symbol::keyHorizontal)),
      help_(new TextLabel(TextStyle::body, Tone::secondary)),
      current_(new QLineEdit),
      password_(new NewPasswordFields(model, TextKey::newPassword, TextKey::passwordFormatHelp)),
      storageHelp_(new TextLabel(TextStyle::caption, Tone::secondary)),
      changedHelp_(new TextLabel(TextStyle::caption, Tone::secondary)),
      error_(new TextLabel(TextStyle::callout, Tone::error)) {
  setObjectName(QStringLiteral("passwordEditor"));
  current_->setObjectName(QStringLiteral("currentPasswordField"));
  changedHelp_->setObjectName(QStringLiteral("changedHelp"));
  error_->setObjectName(QStringLiteral("errorText"));
  current_->setEchoMode(QLineEdit::Password);
  error_->hide();
  clearOnClose(current_);
  clearOnClose(password_->passwordField());
  clearOnClose(password_->confirmationField());

  body()->addWidget(title_);
  // Only a vault target shows a name line, taken from the vault's UTF-8 name.
  if (const std::optional<lockcore::Vault>& vault = target_.vault()) {
    auto* name = new TextLabel(TextStyle::headline);
    name->setObjectName(QStringLiteral("vaultName"));
    name->setText(fromUtf8(vault->name));
    body()->addWidget(name);
  }
  body()->addWidget(help_);
  body()->addSpacing(4);
  body()->addWidget(current_);
  body()->addWidget(password_);
  body()->addWidget(storageHelp_);
  body()->addWidget(changedHelp_);
  body()->addWidget(error_);

  // The kind the password has now, as far as it is known.
  const std::optional<lockcore::PasswordKind> kind =
      target_.vault() ? target_.vault()->passwordKind : model.appPassword().appPasswordKind();
  // When no kind is known, for example before any app password exists, the picker starts at
  // alphanumeric.
  password_->setKind(kind.value_or(lockcore::PasswordKind::alphanumeric));

  connect(current_, &QLineEdit::textChanged, this, &PasswordEditor::refreshConfirm);
  connect(password_, &NewPasswordFields::edited, this, [this] {
    refreshConfirm();
    fitToContent();
  });
  // A change of the app password's kind can switch the sheet between first setting and change. So
  // field visibility, the button text and whether confirm is allowed are all recomputed.
  connect(&model.appPassword(), &AppPassword::appPasswordKindChanged, this, [this] {
    renderSetting();
    refreshConfirm();
  });
  retranslate();
  renderSetting();
  // On a first setting the current field is hidden, so focus starts in the new password field
  // instead.
  if (isFirstSetting()) {
    password_->passwordField()->setFocus();
  } else {
    current_->setFocus();
  }
}

bool PasswordEditor::isFirstSetting() const {
  return target_.isApplication() && !model().appPassword().appPasswordKind();
}

void PasswordEditor::renderSetting() {
  current_->setVisible(!isFirstSetting());
  changedHelp_->setVisible(target_.isApplication() && !isFirstSetting());
  confirmButton()->setText(textOf(model(), isFirstSetting() ? TextKey::setPassword : TextKey::changePassword));
  fitToContent();
}

void PasswordEditor::retranslate() {
  const QString title = textOf(model(), target_.isApplication() ? TextKey::appPassword : TextKey::folderPassword);
  setWindowTitle(title);
  title_->setText(title);
  help_->setText(textOf(model(), target_.isApplication() ? TextKey::appPasswordHelp : TextKey::vaultChangeHelp));
  const QString current = textOf(model(), TextKey::currentPassword);
  current_->setPlaceholderText(current);
  current_->setAccessibleName(current);
  storageHelp_->setText(textOf(model(), TextKey::passwordStorageHelp));
  changedHelp_->setText(textOf(model(), TextKey::appPasswordChangedHelp));
  if (errorKey_) error_->setText(textOf(model(), *errorKey_));
  renderSetting();
}

bool PasswordEditor::canConfirm() const {
  // Confirm needs an acceptable new password and, except on a first setting, a non-empty current
  // password.
  return password_->isAcceptable() && (isFirstSetting() || !current_->text().isEmpty());
}

void PasswordEditor::confirm() {
  setWorking(true);
  showError(std::nullopt);
  // Both texts are held in shared PasswordText objects captured by the completion handler, so they
  // stay alive until the asynchronous call finishes. current_ is cleared at once.
  const auto current = std::make_shared<const PasswordText>(isFirstSetting() ? QString() : current_->text());
  current_->clear();
  const auto password = std::make_shared<const PasswordText>(password_->take());
  const lockcore::PasswordKind kind = password_->kind();
  // Read before the call starts, because the app password kind that isFirstSetting checks can
  // change while the call runs.
  const bool replacing = !isFirstSetting();
  QCoro::Task<std::optional<TextKey>> change =
      target_.vault() ? model().changeVaultPassword(*target_.vault(), CurrentPasswordText(current->text()),
                                                    NewPasswordText(password->text()), kind)
                      : model().appPassword().setAppPassword(CurrentPasswordText(current->text()),
                                                             NewPasswordText(password->text()), kind);
  // On an error the sheet stays open and shows the message. On success, passwordChanged is emitted
  // only when an existing password was replaced, and then the sheet is accepted.
  QCoro::connect(std::move(change), this, [this, current, password, replacing](std::optional<TextKey> error) {
    showError(error);
    setWorking(false);
    if (error) return;
    if (replacing) emit passwordChanged();
    accept();
  });
}

void PasswordEditor::showError(std::optional<TextKey> error) {
  // The key is stored rather than the text, so retranslate can show the message in a new language.
  errorKey_ = error;
  error_->setVisible(error.has_value());
  if (error) error_->setText(textOf(model(), *error));
  // Resizes the sheet for the error line appearing or disappearing; calling with nullopt hides the
  // message and forgets the key.
  fitToContent();
}

}  // namespace corvina
