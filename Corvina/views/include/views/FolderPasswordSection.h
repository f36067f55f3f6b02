#pragma once

#include "views/PasswordTarget.h"
#include "views/SettingsSection.h"

#include "LockCore/Vault.h"

#include <optional>
#include <vector>

class QPushButton;

namespace corvina {

class AppModel;

// The vaults' passwords: a row per registered vault with its password kind and a button that
// asks for the password editor for it, and the button that asks for the vault form.
class FolderPasswordSection : public SettingsSection {
  Q_OBJECT

public:
  explicit FolderPasswordSection(AppModel& model, QWidget* parent = nullptr);

  QPushButton* createButton() const noexcept { return create_; }
  // The change-password buttons, one per vault in stored order.
  QList<QPushButton*> changeButtons() const { return changeButtons_; }

signals:
  void createRequested();
  void passwordEditRequested(const corvina::PasswordTarget& target);

private:
  void retranslate();
  void renderVaults();
  void renderActions();

  AppModel& model_;
  QWidget* rows_;
  QPushButton* create_;
  std::optional<std::vector<lockcore::Vault>> shownVaults_;
  QList<QPushButton*> changeButtons_;
  QList<QPair<TextLabel*, lockcore::TextKey>> kindLabels_;
};

}  // namespace corvina
