#pragma once

#include "views/SettingsSection.h"

class QPushButton;

namespace corvina {

class AppModel;
class ContentView;

// The app unlock password: whether one is configured, its kind, and the button that sets or
// changes it, usable once the password's status is known.
class AppPasswordSection : public SettingsSection {
  Q_OBJECT

public:
  AppPasswordSection(AppModel& model, ContentView& view, QWidget* parent = nullptr);

  TextLabel* statusLabel() const noexcept { return status_; }
  TextLabel* kindLabel() const noexcept { return kind_; }
  QPushButton* passwordButton() const noexcept { return button_; }

private:
  void render();

  AppModel& model_;
  TextLabel* status_;
  TextLabel* kind_;
  QPushButton* button_;
};

}  // namespace corvina
