#pragma once

#include "views/SettingsSection.h"

class QCheckBox;

namespace corvina {

class AppModel;

// Whether Tessary starts in the tray when the person logs in.
class StartupSection : public SettingsSection {
  Q_OBJECT

public:
  explicit StartupSection(AppModel& model, QWidget* parent = nullptr);

  QCheckBox* loginToggle() const noexcept { return startAtLogin_; }

private:
  void retranslate();
  void render();

  AppModel& model_;
  QCheckBox* startAtLogin_;
};

}  // namespace corvina
