/*
 * Covers the window with an opaque lock view: a shield symbol, a title, a reason text and an
 * unlock button whose click is forwarded as unlockRequested. Equal stretches above and below keep
 * this group vertically centred, and the texts are set again on each language change.
 */
#include "views/LockScreen.h"

#include "views/ProminentButton.h"
#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

namespace corvina {

LockScreen::LockScreen(const AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      title_(new TextLabel(TextStyle::title2)),
      reason_(new TextLabel(TextStyle::body, Tone::secondary)),
      unlock_(new ProminentButton) {
  setObjectName(QStringLiteral("lockScreen"));
  setBackgroundRole(QPalette::Window);
  // Fills its own background with the window colour, so nothing beneath shows through.
  setAutoFillBackground(true);
  title_->setAlignment(Qt::AlignHCenter);
  reason_->setAlignment(Qt::AlignHCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  layout->addStretch(1);
  layout->addWidget(new SymbolView(Symbol::lockShieldFill, 64, Tone::accent), 0, Qt::AlignHCenter);
  layout->addSpacing(6);
  layout->addWidget(title_);
  layout->addWidget(reason_);
  layout->addSpacing(8);
  layout->addWidget(unlock_, 0, Qt::AlignHCenter);
  layout->addStretch(1);

  unlock_->setObjectName(QStringLiteral("unlockButton"));
  connect(unlock_, &QPushButton::clicked, this, &LockScreen::unlockRequested);

  connect(&model_, &AppModel::languageChanged, this, &LockScreen::retranslate);
  // Sets the texts once now; later changes come through the connection.
  retranslate();
}

void LockScreen::retranslate() {
  title_->setText(textOf(model_, lockcore::TextKey::appPassword));
  reason_->setText(textOf(model_, lockcore::TextKey::authReason));
  unlock_->setText(textOf(model_, lockcore::TextKey::unlock));
}

}  // namespace corvina
