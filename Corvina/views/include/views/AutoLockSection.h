#pragma once

#include "views/SettingsSection.h"

class QCheckBox;
class QComboBox;

namespace corvina {

class AppModel;

// Automatic locking: after how many idle minutes everything is locked, and whether it is locked
// when the computer goes to sleep or the screen locks. Each choice is stored at once.
class AutoLockSection : public SettingsSection {
  Q_OBJECT

public:
  explicit AutoLockSection(AppModel& model, QWidget* parent = nullptr);

  QComboBox* picker() const noexcept { return picker_; }
  QCheckBox* sleepToggle() const noexcept { return sleepLock_; }
  QCheckBox* screenLockToggle() const noexcept { return screenLock_; }

private:
  void retranslate();
  void render();
  QString minutesLabel(int minutes) const;

  AppModel& model_;
  TextLabel* pickerTitle_;
  QComboBox* picker_;
  QCheckBox* sleepLock_;
  QCheckBox* screenLock_;
};

}  // namespace corvina
