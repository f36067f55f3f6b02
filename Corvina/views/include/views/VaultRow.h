#pragma once

#include "views/Card.h"

#include "model/VaultState.h"

#include "LockCore/Vault.h"

#include <QList>

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace corvina {

class AppModel;
class ElidedLabel;
class SymbolView;
class TextLabel;

// One vault on the vaults page: its state in a tinted tile, its name, path and status (with the
// folder of its files, selectable, while unlocked), the
// actions its state offers, and a menu to reveal, remove or delete it. Disabled as a whole
// while a vault operation runs. What needs a sheet or a confirmation it asks for with a signal.
class VaultRow : public Card {
  Q_OBJECT

public:
  VaultRow(AppModel& model, lockcore::Vault vault, QWidget* parent = nullptr);

  const lockcore::Vault& vault() const noexcept { return vault_; }
  // The same vault with a changed record (a new password kind, say).
  void setVault(lockcore::Vault vault);
  VaultState state() const noexcept { return state_; }

  QMenu* menu() const noexcept { return menu_; }
  // The controls that take the focus, in the order Tab visits them.
  QList<QWidget*> focusOrder() const;

signals:
  void unlockRequested(const lockcore::Vault& vault);
  void removalRequested(const lockcore::Vault& vault);
  void deletionRequested(const lockcore::Vault& vault);

private:
  void retranslate();
  void render();

  AppModel& model_;
  lockcore::Vault vault_;
  VaultState state_ = VaultState::unknown;
  Card* tile_;
  SymbolView* symbol_;
  TextLabel* name_;
  ElidedLabel* path_;
  TextLabel* status_;
  TextLabel* mountFolder_;
  TextLabel* unlockedHelp_;
  QPushButton* open_;
  QPushButton* unlock_;
  QPushButton* lock_;
  QPushButton* checkAgain_;
  QToolButton* menuButton_;
  QMenu* menu_;
  QAction* reveal_;
  QAction* remove_;
  QAction* delete_;
};

}  // namespace corvina
