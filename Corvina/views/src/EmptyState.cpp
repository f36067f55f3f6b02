/*
 * Shows a centred placeholder made of a large accent symbol, a title and a secondary body text,
 * with both texts looked up from keys in the current language. The keys are kept rather than the
 * texts, so retranslate can look them up again on each language change and after setContent.
 */
#include "views/EmptyState.h"

#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

namespace corvina {

EmptyState::EmptyState(const AppModel& model, lockcore::TextKey titleKey, Symbol symbol, lockcore::TextKey bodyKey,
                       QWidget* parent)
    : QWidget(parent),
      model_(model),
      titleKey_(titleKey),
      bodyKey_(bodyKey),
      symbol_(new SymbolView(symbol, 44, Tone::accent)),
      title_(new TextLabel(TextStyle::title2)),
      body_(new TextLabel(TextStyle::body, Tone::secondary)) {
  title_->setAlignment(Qt::AlignHCenter);
  body_->setAlignment(Qt::AlignHCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 36, 24, 36);
  layout->setSpacing(8);
  layout->addWidget(symbol_, 0, Qt::AlignHCenter);
  layout->addSpacing(4);
  layout->addWidget(title_);
  layout->addWidget(body_);
  connect(&model_, &AppModel::languageChanged, this, &EmptyState::retranslate);
  // Fills the labels now, since the connection only covers later changes.
  retranslate();
}

void EmptyState::setContent(lockcore::TextKey titleKey, Symbol symbol, lockcore::TextKey bodyKey) {
  titleKey_ = titleKey;
  bodyKey_ = bodyKey;
  symbol_->setSymbol(symbol);
  retranslate();
}

void EmptyState::retranslate() {
  title_->setText(textOf(model_, titleKey_));
  body_->setText(textOf(model_, bodyKey_));
}

}  // namespace corvina
