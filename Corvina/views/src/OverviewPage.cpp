/*
 * Builds the overview page: a hero card with the create button, three metric tiles, two action
 * cards and a notice, stacked in one column. Clicks are not acted on here but passed on as
 * createRequested or pageRequested signals. Model signals drive three refresh methods. retranslate
 * sets the texts, renderMetrics sets the tile values and renderActions sets whether the create
 * button is enabled. Each runs once at the end of the constructor so the page starts filled.
 */
#include "views/OverviewPage.h"

#include "views/ActionCard.h"
#include "views/Card.h"
#include "views/MetricTile.h"
#include "views/Notice.h"
#include "views/ProminentButton.h"
#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

using lockcore::TextKey;

OverviewPage::OverviewPage(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      localOnly_(new TextLabel(TextStyle::caption, Tone::accent)),
      title_(new TextLabel(TextStyle::largeTitle)),
      body_(new TextLabel(TextStyle::body, Tone::secondary)),
      create_(new ProminentButton),
      vaultTile_(new MetricTile(model, TextKey::vaultCount, Symbol::lockSquare)),
      openTile_(new MetricTile(model, TextKey::openCount, Symbol::lockOpen)),
      appTile_(new MetricTile(model, TextKey::appCount, Symbol::appBadge)),
      quickStart_(new TextLabel(TextStyle::title2)) {
  // The object names are fixed strings, so they stay the same whatever language the page shows.
  create_->setObjectName(QStringLiteral("createVaultButton"));
  vaultTile_->setObjectName(QStringLiteral("vaultCountTile"));
  openTile_->setObjectName(QStringLiteral("openCountTile"));
  appTile_->setObjectName(QStringLiteral("appCountTile"));
  create_->setMinimumHeight(34);
  // autoDefault is off so that, inside a dialog, focusing this button does not make it the button
  // Enter presses.
  create_->setAutoDefault(false);

  // Hero card: the promise on the left, the picture on the right.
  auto* hero = new Card;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(localOnly_);
  texts->addWidget(title_);
  texts->addWidget(body_);
  texts->addSpacing(8);
  texts->addWidget(create_, 0, Qt::AlignLeft);
  // The picture card has a fixed size so it never stretches. The text column is added with stretch
  // 1, so all spare width in the hero goes to the texts.
  auto* picture = new Card(nullptr, Card::Fill::accentTint, 18);
  picture->setFixedSize(150, 130);
  auto* pictureLayout = new QVBoxLayout(picture);
  pictureLayout->addWidget(new SymbolView(Symbol::lockShield, 64, Tone::accent), 0, Qt::AlignCenter);
  auto* heroLayout = new QHBoxLayout(hero);
  heroLayout->setContentsMargins(26, 24, 26, 24);
  heroLayout->setSpacing(24);
  heroLayout->addLayout(texts, 1);
  heroLayout->addWidget(picture, 0, Qt::AlignVCenter);

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(14);
  // Each tile has stretch 1, so the three share the row's width equally.
  tiles->addWidget(vaultTile_, 1);
  tiles->addWidget(openTile_, 1);
  tiles->addWidget(appTile_, 1);

  auto* vaultsCard = new ActionCard(model, TextKey::vaults, TextKey::vaultIntro, Symbol::externaldriveBadgePersonCrop);
  auto* appsCard = new ActionCard(model, TextKey::apps, TextKey::appIntro, Symbol::appBadgeCheckmark);
  vaultsCard->setObjectName(QStringLiteral("vaultsActionCard"));
  appsCard->setObjectName(QStringLiteral("appsActionCard"));
  auto* cards = new QHBoxLayout;
  cards->setSpacing(14);
  cards->addWidget(vaultsCard, 1);
  cards->addWidget(appsCard, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);
  // The hero card, the picture and the notice are created without a parent. Adding them to layouts
  // that belong to this page makes the page their parent.
  layout->addWidget(hero);
  layout->addLayout(tiles);
  layout->addSpacing(4);
  layout->addWidget(quickStart_);
  layout->addLayout(cards);
  layout->addWidget(new Notice(model, TextKey::vaultSafety, Symbol::infoCircle, false));

  connect(create_, &QPushButton::clicked, this, &OverviewPage::createRequested);
  // The action cards only report which page to open; switching pages is left to whoever listens to
  // pageRequested.
  connect(vaultsCard, &ActionCard::clicked, this, [this] { emit pageRequested(Page::vaults); });
  connect(appsCard, &ActionCard::clicked, this, [this] { emit pageRequested(Page::apps); });
  // Tile values are redrawn when preferences or attachments change. The create button is
  // re-checked when the busy or storage-available state changes.
  connect(&model_, &AppModel::preferencesChanged, this, &OverviewPage::renderMetrics);
  connect(&model_, &AppModel::attachmentsChanged, this, &OverviewPage::renderMetrics);
  connect(&model_, &AppModel::busyChanged, this, &OverviewPage::renderActions);
  connect(&model_, &AppModel::storageAvailableChanged, this, &OverviewPage::renderActions);
  connect(&model_, &AppModel::languageChanged, this, &OverviewPage::retranslate);
  retranslate();
  renderMetrics();
  renderActions();
}

void OverviewPage::retranslate() {
  localOnly_->setText(textOf(model_, TextKey::localOnly));
  title_->setText(textOf(model_, TextKey::overviewTitle));
  body_->setText(textOf(model_, TextKey::overviewBody));
  create_->setText(textOf(model_, TextKey::createVault));
  quickStart_->setText(textOf(model_, TextKey::quickStart));
}

void OverviewPage::renderMetrics() {
  // The vault and app counts come straight from preferences. The open count also needs
  // attachments: for example, five vaults of which two report unlocked show 5 and 2. While
  // model_.attachments() is false, the open tile shows a dash instead of a number.
  const auto& vaults = model_.preferences().vaults;
  vaultTile_->setValue(QString::number(vaults.size()));
  if (model_.attachments()) {
    const auto open = std::count_if(vaults.begin(), vaults.end(), [this](const lockcore::Vault& vault) {
      return model_.state(vault) == VaultState::unlocked;
    });
    openTile_->setValue(QString::number(open));
  } else {
    openTile_->setValue(QStringLiteral("—"));
  }
  appTile_->setValue(QString::number(model_.preferences().apps.size()));
}

// The button's enabled state follows canAddVaults, and is re-read on the busy and storage signals
// wired above.
void OverviewPage::renderActions() { create_->setEnabled(model_.canAddVaults()); }

}  // namespace corvina
