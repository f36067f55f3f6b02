#pragma once

#include "views/SettingsSection.h"

class QComboBox;

namespace corvina {

class AppModel;

// The display language: the system's, or one of the four by its own name. Choosing one stores
// it at once, and every text of the window follows.
class LanguageSection : public SettingsSection {
  Q_OBJECT

public:
  explicit LanguageSection(AppModel& model, QWidget* parent = nullptr);

  QComboBox* picker() const noexcept { return picker_; }

private:
  void retranslate();
  void render();

  AppModel& model_;
  QComboBox* picker_;
};

}  // namespace corvina
