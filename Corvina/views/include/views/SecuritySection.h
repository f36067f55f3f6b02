#pragma once

#include "views/SettingsSection.h"

#include <array>

class QPushButton;

namespace corvina {

class AppModel;
class BusyIndicator;

// The computer's protections: the verdict of the last inspection for each, the button that
// inspects them again, and the button that opens the desktop's own security settings (left out
// where the desktop has none).
class SecuritySection : public SettingsSection {
  Q_OBJECT

public:
  // In display order.
  static constexpr std::array kItems{lockcore::TextKey::fileVault, lockcore::TextKey::gatekeeper,
                                     lockcore::TextKey::sip};

  explicit SecuritySection(AppModel& model, QWidget* parent = nullptr);

  // The verdict shown for an item of kItems.
  TextLabel* statusLabel(lockcore::TextKey item) const;
  QPushButton* checkButton() const noexcept { return check_; }
  BusyIndicator* checkingIndicator() const noexcept { return checking_; }
  QPushButton* openSettingsButton() const noexcept { return openSettings_; }

private:
  void retranslate();
  void render();

  AppModel& model_;
  std::array<TextLabel*, kItems.size()> itemLabels_{};
  std::array<TextLabel*, kItems.size()> statusLabels_{};
  QPushButton* check_;
  BusyIndicator* checking_;
  QPushButton* openSettings_;
};

}  // namespace corvina
