#include "views/VaultsPage.h"

#include "views/ContentView.h"
#include "views/EmptyState.h"
#include "views/ImageFileDialog.h"
#include "views/ProminentButton.h"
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

VaultsPage::VaultsPage(AppModel& model, ContentView& view, QWidget* parent)
    : QWidget(parent),
      model_(model),
      view_(view),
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

  connect(create_, &QPushButton::clicked, &view_, &ContentView::showCreate);
  connect(import_, &QPushButton::clicked, this, &VaultsPage::importVault);
  connect(refresh_, &QPushButton::clicked, this, [this] { model_.refresh(); });
  connect(&model_, &AppModel::busyChanged, this, &VaultsPage::renderActions);
  connect(&model_, &AppModel::storageAvailableChanged, this, &VaultsPage::renderActions);
  connect(&model_, &AppModel::preferencesChanged, this, &VaultsPage::renderList);
  connect(&model_, &AppModel::languageChanged, this, &VaultsPage::retranslate);
  connect(&view_, &ContentView::queryChanged, this, [this](Page page) {
    if (page == Page::vaults) renderList();
  });
  retranslate();
  renderActions();
  renderList();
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
  const bool usable = !model_.busy() && model_.storageAvailable();
  for (QPushButton* button : {create_, import_, refresh_}) button->setEnabled(usable);
}

void VaultsPage::renderList() {
  const std::vector<lockcore::Vault> shown = view_.filteredVaults();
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
      row = new VaultRow(model_, view_, vault);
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
