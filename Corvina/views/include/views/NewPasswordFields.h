#pragma once

#include "LockCore/PasswordKind.h"
#include "LockCore/TextKey.h"

#include <QWidget>

class QLineEdit;

namespace corvina {

class AppModel;
class PasswordKindPicker;
class TextLabel;

// Choosing a new password: the kind picker, the password and its confirmation (both masked),
// the line with the rule and, at its end, the character count, orange while the kind refuses the
// password, and the mismatch line while the confirmation differs.
class NewPasswordFields : public QWidget {
  Q_OBJECT

public:
  // passwordKey: the placeholder of the password field; ruleKey: the rule shown before the count.
  NewPasswordFields(const AppModel& model, lockcore::TextKey passwordKey, lockcore::TextKey ruleKey,
                    QWidget* parent = nullptr);

  lockcore::PasswordKind kind() const;
  void setKind(lockcore::PasswordKind kind);

  // The kind accepts the password and the confirmation repeats it exactly.
  bool isAcceptable() const;
  // Hands the password over and empties both fields at once.
  QString take();

  QLineEdit* passwordField() const noexcept { return password_; }
  QLineEdit* confirmationField() const noexcept { return confirmation_; }

signals:
  // The kind, the password or the confirmation changed.
  void edited();

private:
  void retranslate();
  void render();
  // "12 characters", as the count under the fields reads.
  QString countText(qsizetype count) const;

  const AppModel& model_;
  lockcore::TextKey passwordKey_;
  lockcore::TextKey ruleKey_;
  PasswordKindPicker* kind_;
  QLineEdit* password_;
  QLineEdit* confirmation_;
  TextLabel* rule_;
  TextLabel* count_;
  TextLabel* mismatch_;
};

}  // namespace corvina
