#pragma once

#include "views/Sheet.h"

#include "LockCore/Vault.h"

class QLineEdit;

namespace corvina {

class SheetTitle;
class TextLabel;

// Asks for a vault's password and unlocks the vault; closes once it is unlocked. After a
// failure, which the model reports in the window's alert, the sheet stays with an empty field.
class UnlockForm final : public Sheet {
  Q_OBJECT

public:
  UnlockForm(AppModel& model, lockcore::Vault vault, QWidget* parent);

  const lockcore::Vault& vault() const noexcept { return vault_; }

protected:
  void retranslate() override;
  bool canConfirm() const override;
  void confirm() override;

private:
  lockcore::Vault vault_;
  SheetTitle* title_;
  QLineEdit* password_;
  TextLabel* help_;
};

}  // namespace corvina
