/*
 * The vaults page: an intro, a row of create, import and refresh buttons, and either the vault
 * list or an empty state. renderList filters the stored vaults by the search query and decides
 * which of the two shows. renderActions enables the buttons from the model's canAddVaults. Create,
 * unlock, removal and deletion leave as signals, while import and refresh go to the model from
 * here.
 */
#include "views/VaultsPage.h"

#include "views/EmptyState.h"
#include "views/ImageFileDialog.h"
#include "views/ProminentButton.h"
#include "views/SearchFilters.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/VaultList.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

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
      list_(new VaultList(model)) {
  setObjectName(QStringLiteral("vaultsPage"));
  create_->setObjectName(QStringLiteral("createVaultButton"));
  import_->setObjectName(QStringLiteral("importVaultButton"));
  refresh_->setObjectName(QStringLiteral("refreshButton"));
  empty_->setObjectName(QStringLiteral("vaultsEmptyState"));
  create_->setIcon(symbolIcon(Symbol::plus, Tone::onAccent));
  refresh_->setIcon(symbolIcon(Symbol::arrowClockwise, Tone::primary));
  for (QPushButton* button : {create_, import_, refresh_}) {
    // Keeps each button out of dialog default handling for Return and gives all three the same
    // minimum height.
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
  }

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  actions->addWidget(create_);
  actions->addWidget(import_);
  actions->addWidget(refresh_);
  actions->addStretch(1);

  // Tab moves from the refresh button into the first vault row.
  list_->setFocusAnchor(refresh_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(intro_);
  layout->addLayout(actions);
  layout->addWidget(empty_);
  layout->addWidget(list_);

  connect(create_, &QPushButton::clicked, this, &VaultsPage::createRequested);
  connect(import_, &QPushButton::clicked, this, &VaultsPage::importVault);
  connect(list_, &VaultList::unlockRequested, this, &VaultsPage::unlockRequested);
  connect(list_, &VaultList::removalRequested, this, &VaultsPage::removalRequested);
  connect(list_, &VaultList::deletionRequested, this, &VaultsPage::deletionRequested);
  connect(refresh_, &QPushButton::clicked, this, [this] { model_.refresh(); });
  // The buttons are re-checked whenever the model's busy state or storage availability changes.
  connect(&model_, &AppModel::busyChanged, this, &VaultsPage::renderActions);
  connect(&model_, &AppModel::storageAvailableChanged, this, &VaultsPage::renderActions);
  // The stored vaults live in the preferences, so a change there re-renders the list.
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

QList<VaultRow*> VaultsPage::rows() const { return list_->rows(); }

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
  // Refresh is disabled together with create and import whenever canAddVaults is false.
  const bool usable = model_.canAddVaults();
  for (QPushButton* button : {create_, import_, refresh_}) button->setEnabled(usable);
}

void VaultsPage::renderList() {
  std::vector<lockcore::Vault> shown = filteredVaults();
  // The empty state matches the case: either no vaults are stored at all, or stored vaults are all
  // filtered out by the query.
  if (model_.preferences().vaults.empty()) {
    empty_->setContent(TextKey::emptyVaults, Symbol::lockSquareStack, TextKey::createHelp);
  } else {
    empty_->setContent(TextKey::noSearchResults, Symbol::magnifyingglass, TextKey::searchHelp);
  }
  empty_->setVisible(shown.empty());

  list_->setVisible(!shown.empty());
  // The list is filled even while hidden; a hidden list keeps no rows apart from held ones, so an
  // empty result drops them.
  list_->setVaults(shown);
}

void VaultsPage::importVault() {
  // The dialog is parented to the window, window-modal and deleted on close; the model imports
  // whatever image path the dialog reports.
  auto* panel = new ImageFileDialog(model_, window());
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowModality(Qt::WindowModal);
  connect(panel, &ImageFileDialog::imageChosen, this, [this](const QString& path) { model_.importVault(path); });
  panel->open();
}

}  // namespace corvina
