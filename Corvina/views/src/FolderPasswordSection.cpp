/*
 * Settings section that lists each vault with its name, an optional password-kind caption and a
 * change-password button, plus a button to create a vault. renderVaults rebuilds the rows from the
 * model's preferences, and renderActions enables the buttons from the busy and storage state.
 * retranslate relabels the buttons and the kind captions, whose keys are kept in kindLabels_ next
 * to their labels. The create and change buttons only report requests through signals and do not
 * act themselves.
 */
#include "views/FolderPasswordSection.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include "LockCore/PasswordKind.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

FolderPasswordSection::FolderPasswordSection(AppModel& model, QWidget* parent)
    : SettingsSection(model, TextKey::folderPassword, parent),
      model_(model),
      rows_(new QWidget),
      create_(new QPushButton) {
  create_->setObjectName(QStringLiteral("createVaultButton"));
  // Not auto-default, so giving it focus does not make it the button that Enter presses in a
  // dialog.
  create_->setAutoDefault(false);
  auto* rowsLayout = new QVBoxLayout(rows_);
  rowsLayout->setContentsMargins(0, 2, 0, 2);
  rowsLayout->setSpacing(10);

  addText(TextKey::folderPasswordHelp, TextStyle::body, Tone::secondary);
  body()->addWidget(rows_);
  body()->addWidget(create_, 0, Qt::AlignLeft);

  connect(create_, &QPushButton::clicked, this, &FolderPasswordSection::createRequested);
  connect(&model_, &AppModel::preferencesChanged, this, &FolderPasswordSection::renderVaults);
  connect(&model_, &AppModel::busyChanged, this, &FolderPasswordSection::renderActions);
  connect(&model_, &AppModel::storageAvailableChanged, this, &FolderPasswordSection::renderActions);
  connect(&model_, &AppModel::languageChanged, this, &FolderPasswordSection::retranslate);
  renderVaults();
  retranslate();
}

void FolderPasswordSection::retranslate() {
  create_->setText(textOf(model_, TextKey::createVault));
  for (QPushButton* button : std::as_const(changeButtons_)) button->setText(textOf(model_, TextKey::changePassword));
  for (const auto& [label, key] : std::as_const(kindLabels_)) label->setText(textOf(model_, key));
}

void FolderPasswordSection::renderVaults() {
  const std::vector<lockcore::Vault>& vaults = model_.preferences().vaults;
  // Rebuilt only when the vaults changed, so a focused button keeps its focus otherwise.
  if (vaults == shownVaults_) return;
  shownVaults_ = vaults;
  // The old buttons and labels are deleted below, so the lists are emptied first and hold no
  // dangling pointers.
  changeButtons_.clear();
  kindLabels_.clear();
  auto* layout = static_cast<QVBoxLayout*>(rows_->layout());
  // Takes every row out of the layout and deletes both the row widget and its layout item.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }

  for (const lockcore::Vault& vault : vaults) {
    auto* name = new TextLabel(TextStyle::body);
    name->setText(fromUtf8(vault.name));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    if (vault.passwordKind) {
      auto* kind = new TextLabel(TextStyle::caption, Tone::secondary);
      kind->setObjectName(QStringLiteral("passwordKindLabel"));
      kindLabels_.append({kind, lockcore::labelKey(*vault.passwordKind)});
      texts->addWidget(kind);
    }
    auto* change = new QPushButton;
    change->setObjectName(QStringLiteral("changeVaultPasswordButton"));
    change->setAutoDefault(false);
    // The vault is captured by value, so the button still names its own vault after shownVaults_
    // is replaced.
    connect(change, &QPushButton::clicked, this,
            [this, vault] { emit passwordEditRequested(PasswordTarget::vault(vault)); });
    changeButtons_.append(change);

    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("vaultPasswordRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    rowLayout->addLayout(texts, 1);
    rowLayout->addWidget(change, 0, Qt::AlignVCenter);
    layout->addWidget(row);
  }
  // With no vaults the row container is hidden, so it adds no spacing to the section.
  rows_->setVisible(!vaults.empty());
  // The new buttons and labels have no text and no enabled state yet, so both passes run over
  // them.
  retranslate();
  renderActions();
}

void FolderPasswordSection::renderActions() {
  for (QPushButton* button : std::as_const(changeButtons_)) button->setEnabled(!model_.busy());
  // Unlike the change buttons, creation is enabled by the model's canAddVaults rather than by
  // busy.
  create_->setEnabled(model_.canAddVaults());
}

}  // namespace corvina
