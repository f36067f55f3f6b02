/*
 * Form for choosing a new password: a password-kind picker, masked password and confirmation
 * fields, a rule text with a live character count, and a mismatch warning. Every edit re-renders
 * the feedback and emits edited. isAcceptable asks whether the kind's rule accepts the password
 * and whether the confirmation matches, and take hands the password out and empties both fields.
 * Texts follow the language through retranslate, which also resizes the count and renders again.
 */
#include "views/NewPasswordFields.h"

#include "views/FormRow.h"
#include "views/PasswordKindPicker.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"
#include "model/Secret.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

namespace {

// Through a buffer that is wiped afterwards: the check leaves no copy of the password.
bool accepts(lockcore::PasswordKind kind, const QString& password) {
  return lockcore::accepts(kind, secretView(utf8Secret(password)));
}

QLineEdit* maskedField(const QString& name) {
  auto* field = new QLineEdit;
  field->setObjectName(name);
  field->setEchoMode(QLineEdit::Password);
  return field;
}

}  // namespace

NewPasswordFields::NewPasswordFields(const AppModel& model, TextKey passwordKey, TextKey ruleKey, QWidget* parent)
    : QWidget(parent),
      model_(model),
      passwordKey_(passwordKey),
      ruleKey_(ruleKey),
      kind_(new PasswordKindPicker(model)),
      password_(maskedField(QStringLiteral("passwordField"))),
      confirmation_(maskedField(QStringLiteral("confirmationField"))),
      rule_(new TextLabel(TextStyle::caption, Tone::secondary)),
      count_(new TextLabel(TextStyle::caption, Tone::secondary)),
      mismatch_(new TextLabel(TextStyle::caption, Tone::warning)) {
  kind_->setObjectName(QStringLiteral("kindPicker"));
  rule_->setObjectName(QStringLiteral("passwordRule"));
  count_->setObjectName(QStringLiteral("passwordCount"));
  mismatch_->setObjectName(QStringLiteral("passwordMismatch"));
  count_->setTextFormat(Qt::PlainText);
  count_->setWordWrap(false);
  // Its line is kept while hidden, so that nothing below moves as the confirmation is typed.
  QSizePolicy keepLine = mismatch_->sizePolicy();
  keepLine.setRetainSizeWhenHidden(true);
  mismatch_->setSizePolicy(keepLine);
  mismatch_->hide();

  auto* line = new QHBoxLayout;
  line->setSpacing(12);
  line->addWidget(rule_, 1);
  line->addWidget(count_, 0, Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // The row gives the picker a translated title that is also its buddy.
  layout->addWidget(new FormRow(model_, TextKey::passwordType, kind_));
  layout->addWidget(password_);
  layout->addWidget(confirmation_);
  layout->addLayout(line);
  layout->addWidget(mismatch_);

  connect(kind_, &PasswordKindPicker::kindChanged, this, [this] {
    // Changing the kind changes which rule applies, so the warning tone is worked out again.
    render();
    emit edited();
  });
  // Both fields share one handler, because the mismatch check reads both of them.
  for (QLineEdit* field : {password_, confirmation_}) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      render();
      emit edited();
    });
  }
  connect(&model_, &AppModel::languageChanged, this, &NewPasswordFields::retranslate);
  retranslate();
}

lockcore::PasswordKind NewPasswordFields::kind() const { return kind_->kind(); }

void NewPasswordFields::setKind(lockcore::PasswordKind kind) { kind_->setKind(kind); }

bool NewPasswordFields::isAcceptable() const {
  // Example: a password the kind accepts, with a confirmation differing by one character, still
  // fails on the second test.
  return accepts(kind(), password_->text()) && password_->text() == confirmation_->text();
}

QString NewPasswordFields::take() {
  QString password = password_->text();
  // Both fields are emptied, so neither keeps showing the password after it is handed out.
  password_->clear();
  confirmation_->clear();
  return password;
}

void NewPasswordFields::retranslate() {
  const QString placeholder = textOf(model_, passwordKey_);
  password_->setPlaceholderText(placeholder);
  password_->setAccessibleName(placeholder);
  const QString confirmation = textOf(model_, TextKey::confirmPassword);
  confirmation_->setPlaceholderText(confirmation);
  confirmation_->setAccessibleName(confirmation);
  rule_->setText(textOf(model_, ruleKey_));
  mismatch_->setText(textOf(model_, TextKey::passwordMismatch));
  // As wide as a two-digit count, so the rule beside it does not rewrap at the tenth character.
  count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(countText(88)));
  render();
}

QString NewPasswordFields::countText(qsizetype count) const {
  // Example: a count of 12 gives "12 " followed by the translated length word.
  return QString::number(count) + QLatin1Char(' ') + textOf(model_, TextKey::passwordLength);
}

void NewPasswordFields::render() {
  const QString password = password_->text();
  count_->setText(countText(characterCount(password)));
  // An empty password gets no warning; once typed text is one the kind refuses, the rule and the
  // count both take the warning tone.
  const Tone tone = !password.isEmpty() && !accepts(kind(), password) ? Tone::warning : Tone::secondary;
  rule_->setTone(tone);
  count_->setTone(tone);
  const QString confirmation = confirmation_->text();
  // Example: password "abc" with confirmation "ab" shows the warning, while an empty confirmation
  // keeps it hidden.
  mismatch_->setVisible(!confirmation.isEmpty() && confirmation != password);
}

}  // namespace corvina
