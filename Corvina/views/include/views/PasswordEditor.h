#pragma once

#include "views/PasswordTarget.h"
#include "views/Sheet.h"

#include "LockCore/TextKey.h"

#include <optional>

class QLineEdit;

namespace corvina {

class NewPasswordFields;
class SheetTitle;
class TextLabel;

// Sets or changes the app unlock password, or changes one vault's password. Closes once the
// model reports success; otherwise shows the model's message in red, with every field empty.
class PasswordEditor final : public Sheet {
  Q_OBJECT

public:
  PasswordEditor(AppModel& model, PasswordTarget target, QWidget* parent);

  const PasswordTarget& target() const noexcept { return target_; }

signals:
  // A password that was set before has been replaced; the sheet closes next.
  void passwordChanged();

protected:
  void retranslate() override;
  bool canConfirm() const override;
  void confirm() override;

private:
  // The app password's target while no app password is configured yet.
  bool isFirstSetting() const;
  // What depends on whether an app password is configured.
  void renderSetting();
  void showError(std::optional<lockcore::TextKey> error);

  PasswordTarget target_;
  SheetTitle* title_;
  TextLabel* help_;
  QLineEdit* current_;
  NewPasswordFields* password_;
  TextLabel* storageHelp_;
  TextLabel* changedHelp_;
  TextLabel* error_;
  std::optional<lockcore::TextKey> errorKey_;
};

}  // namespace corvina
