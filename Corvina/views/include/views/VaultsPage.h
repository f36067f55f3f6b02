#pragma once

#include "LockCore/Vault.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

namespace corvina {

class AppModel;
class EmptyState;
class TextLabel;
class VaultList;
class VaultRow;

// The vaults page: the introduction, the buttons to create, add and re-check vaults, and one
// row per vault that matches the page's search, or the empty state that fits. The vault form,
// the unlock form and the confirmations are asked for with signals.
class VaultsPage : public QWidget {
  Q_OBJECT

public:
  explicit VaultsPage(AppModel& model, QWidget* parent = nullptr);

  const QString& query() const noexcept { return query_; }
  void setQuery(const QString& query);
  // The registered vaults that match the query.
  std::vector<lockcore::Vault> filteredVaults() const;

  QPushButton* createButton() const noexcept { return create_; }
  QPushButton* importButton() const noexcept { return import_; }
  QPushButton* refreshButton() const noexcept { return refresh_; }
  EmptyState* emptyState() const noexcept { return empty_; }
  // The rows that have a widget now: those in sight, and any holding the focus or an open menu.
  QList<VaultRow*> rows() const;

signals:
  void createRequested();
  void unlockRequested(const lockcore::Vault& vault);
  void removalRequested(const lockcore::Vault& vault);
  void deletionRequested(const lockcore::Vault& vault);

private:
  // The panel that picks an existing image; a confirmed choice is imported.
  void importVault();
  void retranslate();
  void renderActions();
  void renderList();

  AppModel& model_;
  QString query_;
  TextLabel* intro_;
  QPushButton* create_;
  QPushButton* import_;
  QPushButton* refresh_;
  EmptyState* empty_;
  VaultList* list_;
};

}  // namespace corvina
