/*
 * A settings section listing each security item in kItems with its status from the model. It also
 * has a check button, a busy indicator and a button that opens the system's security settings,
 * which is hidden where that is not available. itemLabels_ and statusLabels_ run parallel to
 * kItems by index. The check button starts inspectSecurity. render redraws statuses when security
 * results or the checking flag change, and retranslate refreshes the texts and then calls render.
 */
#include "views/SecuritySection.h"

#include "views/BusyIndicator.h"
#include "views/Divider.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

using lockcore::TextKey;

SecuritySection::SecuritySection(AppModel& model, QWidget* parent)
    : SettingsSection(model, TextKey::security, parent),
      model_(model),
      check_(new QPushButton),
      checking_(new BusyIndicator(16)),
      openSettings_(new QPushButton) {
  check_->setObjectName(QStringLiteral("checkSecurityButton"));
  checking_->setObjectName(QStringLiteral("checkingSecurityIndicator"));
  openSettings_->setObjectName(QStringLiteral("openSecurityButton"));
  check_->setAutoDefault(false);
  openSettings_->setAutoDefault(false);

  auto* rows = new QVBoxLayout;
  rows->setSpacing(8);
  // In each row the item label stretches and the status stays right-aligned and unwrapped. A
  // divider follows every row, including the last.
  for (std::size_t index = 0; index < kItems.size(); ++index) {
    itemLabels_[index] = new TextLabel(TextStyle::body);
    statusLabels_[index] = new TextLabel(TextStyle::body, Tone::secondary);
    statusLabels_[index]->setObjectName(QStringLiteral("securityStatus"));
    statusLabels_[index]->setWordWrap(false);
    statusLabels_[index]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(itemLabels_[index], 1);
    row->addWidget(statusLabels_[index]);
    rows->addLayout(row);
    rows->addWidget(new Divider);
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(check_);
  buttons->addWidget(checking_);
  buttons->addWidget(openSettings_);
  buttons->addStretch(1);

  body()->addLayout(rows);
  body()->addLayout(buttons);
  addText(TextKey::securityHelp, TextStyle::caption, Tone::secondary);

  // A desktop without security settings of its own gets no button for them.
  openSettings_->setVisible(model_.canOpenSecuritySettings());
  connect(check_, &QPushButton::clicked, this, [this] { model_.inspectSecurity(); });
  connect(openSettings_, &QPushButton::clicked, this, [this] { model_.openSecuritySettings(); });
  connect(&model_, &AppModel::securityChanged, this, &SecuritySection::render);
  connect(&model_, &AppModel::checkingSecurityChanged, this, &SecuritySection::render);
  connect(&model_, &AppModel::languageChanged, this, &SecuritySection::retranslate);
  // retranslate ends by calling render, so statuses and button states are set at construction
  // without a separate render call.
  retranslate();
}

// Returns null for a key that is not in kItems; otherwise returns the status label at that key's
// index.
TextLabel* SecuritySection::statusLabel(TextKey item) const {
  const auto found = std::find(kItems.begin(), kItems.end(), item);
  return found == kItems.end() ? nullptr : statusLabels_[static_cast<std::size_t>(found - kItems.begin())];
}

void SecuritySection::retranslate() {
  for (std::size_t index = 0; index < kItems.size(); ++index)
    itemLabels_[index]->setText(textOf(model_, kItems[index]));
  check_->setText(textOf(model_, TextKey::checkSecurity));
  checking_->setAccessibleName(textOf(model_, TextKey::busy));
  openSettings_->setText(textOf(model_, TextKey::openSecurity));
  render();
}

void SecuritySection::render() {
  const auto& verdicts = model_.security();
  for (std::size_t index = 0; index < kItems.size(); ++index) {
    const auto found = verdicts.find(kItems[index]);
    // An item with no verdict yet shows unavailable. Only an enabled verdict gets the accent tone;
    // any other verdict, including unavailable, stays secondary.
    const TextKey verdict = found == verdicts.end() ? TextKey::unavailable : found->second;
    statusLabels_[index]->setText(textOf(model_, verdict));
    statusLabels_[index]->setTone(verdict == TextKey::enabled ? Tone::accent : Tone::secondary);
  }
  // While a check is running the button is disabled and the indicator is shown, so a second check
  // cannot be started from here.
  check_->setEnabled(!model_.checkingSecurity());
  checking_->setVisible(model_.checkingSecurity());
}

}  // namespace corvina
