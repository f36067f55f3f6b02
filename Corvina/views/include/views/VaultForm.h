#pragma once

#include "views/Sheet.h"

#include <QString>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvina {

class ElidedLabel;
class NewPasswordFields;
class SheetTitle;
class TextLabel;

// Creates a new vault: its name, maximum size, folder and password, and the acknowledgement
// that a lost password cannot be restored. Closes once the vault exists; after a failure it
// keeps everything but the password fields, which are empty.
class VaultForm final : public Sheet {
  Q_OBJECT

public:
  static constexpr std::array kCapacities{1, 5, 10, 50, 100, 500};

  VaultForm(AppModel& model, QWidget* parent);

  // The folder that will hold the image; none until one is chosen.
  const std::optional<QString>& location() const noexcept { return location_; }
  void setLocation(const QString& folder);
  // Where the image will be created; none while the folder or the name is missing.
  std::optional<QString> containerPath() const;

protected:
  void retranslate() override;
  bool canConfirm() const override;
  void confirm() override;

private:
  // The folder panel; a chosen folder becomes the location.
  void chooseLocation();
  void renderLocation();
  int capacity() const;
  bool isTaken(const QString& path) const;

  std::optional<QString> location_;
  SheetTitle* title_;
  TextLabel* help_;
  QLineEdit* name_;
  QComboBox* capacity_;
  ElidedLabel* locationPath_;
  QPushButton* choose_;
  TextLabel* containerHelp_;
  NewPasswordFields* password_;
  QCheckBox* understood_;
  TextLabel* safety_;
};

}  // namespace corvina
