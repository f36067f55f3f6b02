#pragma once

#include "LockCore/PasswordKind.h"

#include <QComboBox>

namespace corvina {

class AppModel;

// Chooses a password kind: every kind in its order, each under its label.
class PasswordKindPicker : public QComboBox {
  Q_OBJECT

public:
  explicit PasswordKindPicker(const AppModel& model, QWidget* parent = nullptr);

  lockcore::PasswordKind kind() const;
  void setKind(lockcore::PasswordKind kind);

signals:
  void kindChanged(lockcore::PasswordKind kind);

private:
  void retranslate();

  const AppModel& model_;
};

}  // namespace corvina
