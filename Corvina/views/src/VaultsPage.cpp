#include "views/VaultsPage.h"

#include "views/EmptyState.h"
#include "views/ImageFileDialog.h"
#include "views/ProminentButton.h"
#include "views/SearchFilters.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/VaultRow.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

using lockcore::TextKey;

VaultsPage::VaultsPage(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      intro_(new TextLabel(TextStyle::body, Tone::secondary)),
      create_(new ProminentButton),
      import_(new QPushButton),
      refresh_(new QPushButton),
      empty_(new EmptyState(model, TextKey::emptyVaults, Symbol::lockSquareStack, TextKey::createHelp)),
      list_(new QVBoxLayout) {
  setObjectName(QStringLiteral("vaultsPage"));
  create_->setObjectName(QStringLiteral("createVaultButton"));
  import_->setObjectName(QStringLiteral("importVaultButton"));
  refresh_->setObjectName(QStringLiteral("refreshButton"));
  empty_->setObjectName(QStringLiteral("vaultsEmptyState"));
  create_->setIcon(symbolIcon(Symbol::plus, Tone::onAccent));
  refresh_->setIcon(symbolIcon(Symbol::arrowClockwise, Tone::primary));
  for (QPushButton* button : {create_, import_, refresh_}) {
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
  }

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addWidget(create_);
  actions->addWidget(import_);
  actions->addWidget(refresh_);
  actions->addStretch(1);

  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(10);
  list_->addWidget(empty_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(intro_);
  layout->addLayout(actions);
  layout->addLayout(list_);

  connect(create_, &QPushButton::clicked, this, &VaultsPage::createRequested);
  connect(import_, &QPushButton::clicked, this, &VaultsPage::importVault);
  connect(refresh_, &QPushButton::clicked, this, [this] { model_.refresh(); });
  connect(&model_, &AppModel::busyChanged, this, &VaultsPage::renderActions);
  connect(&model_, &AppModel::storageAvailableChanged, this, &VaultsPage::renderActions);
  connect(&model_, &AppModel::preferencesChanged, this, &VaultsPage::renderList);
  connect(&model_, &AppModel::languageChanged, this, &VaultsPage::retranslate);
  retranslate();
  renderActions();
  renderList();
}

void VaultsPage::setQuery(const QString& query) {
  query_ = query;
  renderList();
}

std::vector<lockcore::Vault> VaultsPage::filteredVaults() const {
  return corvina::filteredVaults(model_.preferences().vaults, query_);
}

void VaultsPage::retranslate() {
  intro_->setText(textOf(model_, TextKey::vaultIntro));
  create_->setText(textOf(model_, TextKey::createVault));
  import_->setText(textOf(model_, TextKey::importVault));
  const QString reset = textOf(model_, TextKey::resetStatus);
  refresh_->setToolTip(reset);
  refresh_->setAccessibleName(reset);
}

void VaultsPage::renderActions() {
  const bool usable = model_.canAddVaults();
  for (QPushButton* button : {create_, import_, refresh_}) button->setEnabled(usable);
}

void VaultsPage::renderList() {
  const std::vector<lockcore::Vault> shown = filteredVaults();
  if (model_.preferences().vaults.empty()) {
    empty_->setContent(TextKey::emptyVaults, Symbol::lockSquareStack, TextKey::createHelp);
  } else {
    empty_->setContent(TextKey::noSearchResults, Symbol::magnifyingglass, TextKey::searchHelp);
  }
  empty_->setVisible(shown.empty());

  // Rows of vaults still shown stay, so an open menu or the focus is not lost to a redraw.
  for (VaultRow* row : std::as_const(rows_)) list_->removeWidget(row);
  QList<VaultRow*> rows;
  for (const lockcore::Vault& vault : shown) {
    const auto kept =
        std::ranges::find_if(rows_, [&vault](const VaultRow* row) { return row->vault().id == vault.id; });
    VaultRow* row = nullptr;
    if (kept != rows_.end()) {
      row = *kept;
      rows_.erase(kept);
      row->setVault(vault);
    } else {
      row = new VaultRow(model_, vault);
      connect(row, &VaultRow::unlockRequested, this, &VaultsPage::unlockRequested);
      connect(row, &VaultRow::removalRequested, this, &VaultsPage::removalRequested);
      connect(row, &VaultRow::deletionRequested, this, &VaultsPage::deletionRequested);
    }
    list_->addWidget(row);
    rows.append(row);
  }
  for (VaultRow* gone : std::as_const(rows_)) {
    gone->hide();
    gone->deleteLater();
  }
  rows_ = rows;
}

void VaultsPage::importVault() {
  auto* panel = new ImageFileDialog(model_, window());
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  connect(panel, &ImageFileDialog::imageChosen, this, [this](const QString& path) { model_.importVault(path); });
  panel->open();
}

}  // namespace corvina
