#pragma once

#include "views/PasswordTarget.h"
#include "views/SettingsSection.h"

class QPushButton;

namespace corvina {

class AppModel;

// The app unlock password: whether one is configured, its kind, and the button that asks for
// the editor to set or change it, usable once the password's status is known.
class AppPasswordSection : public SettingsSection {
  Q_OBJECT

public:
  explicit AppPasswordSection(AppModel& model, QWidget* parent = nullptr);

  TextLabel* statusLabel() const noexcept { return status_; }
  TextLabel* kindLabel() const noexcept { return kind_; }
  QPushButton* passwordButton() const noexcept { return button_; }

signals:
  void passwordEditRequested(const corvina::PasswordTarget& target);

private:
  void render();

  AppModel& model_;
  TextLabel* status_;
  TextLabel* kind_;
  QPushButton* button_;
};

}  // namespace corvina
