#pragma once

#include "views/SettingsSection.h"

#include "LockCore/Vault.h"

#include <optional>
#include <vector>

class QPushButton;

namespace corvina {

class AppModel;
class ContentView;

// The vaults' passwords: a row per registered vault with its password kind and a button that
// opens the password editor for it, and the button that creates a vault.
class FolderPasswordSection : public SettingsSection {
  Q_OBJECT

public:
  FolderPasswordSection(AppModel& model, ContentView& view, QWidget* parent = nullptr);

  QPushButton* createButton() const noexcept { return create_; }
  // The change-password buttons, one per vault in stored order.
  QList<QPushButton*> changeButtons() const { return changeButtons_; }

private:
  void retranslate();
  void renderVaults();
  void renderActions();

  AppModel& model_;
  ContentView& view_;
  QWidget* rows_;
  QPushButton* create_;
  std::optional<std::vector<lockcore::Vault>> shownVaults_;
  QList<QPushButton*> changeButtons_;
  QList<QPair<TextLabel*, lockcore::TextKey>> kindLabels_;
};

}  // namespace corvina
