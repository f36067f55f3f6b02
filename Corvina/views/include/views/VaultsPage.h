#pragma once

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace corvina {

class AppModel;
class ContentView;
class EmptyState;
class TextLabel;
class VaultRow;

// The vaults page: the introduction, the buttons to create, add and re-check vaults, and one
// row per vault that matches the page's search, or the empty state that fits.
class VaultsPage : public QWidget {
  Q_OBJECT

public:
  VaultsPage(AppModel& model, ContentView& view, QWidget* parent = nullptr);

  QPushButton* createButton() const noexcept { return create_; }
  QPushButton* importButton() const noexcept { return import_; }
  QPushButton* refreshButton() const noexcept { return refresh_; }
  EmptyState* emptyState() const noexcept { return empty_; }
  const QList<VaultRow*>& rows() const noexcept { return rows_; }

private:
  // The panel that picks an existing image; a confirmed choice is imported.
  void importVault();
  void retranslate();
  void renderActions();
  void renderList();

  AppModel& model_;
  ContentView& view_;
  TextLabel* intro_;
  QPushButton* create_;
  QPushButton* import_;
  QPushButton* refresh_;
  EmptyState* empty_;
  QVBoxLayout* list_;
  QList<VaultRow*> rows_;
};

}  // namespace corvina
