/*
 * Card showing a small symbol, a large accent value and a translated caption beneath it. The value
 * is set from outside as ready-made text and read back unchanged, while the caption is looked up
 * again from its key on each language change.
 */
#include "views/MetricTile.h"

#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

namespace corvina {

MetricTile::MetricTile(const AppModel& model, lockcore::TextKey titleKey, Symbol symbol, QWidget* parent)
    : Card(parent),
      model_(model),
      titleKey_(titleKey),
      value_(new TextLabel(TextStyle::metric, Tone::accent)),
      title_(new TextLabel(TextStyle::callout, Tone::secondary)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 16);
  layout->setSpacing(4);
  layout->addWidget(new SymbolView(symbol, 22, Tone::accent));
  layout->addSpacing(4);
  layout->addWidget(value_);
  layout->addWidget(title_);
  // Kept to one line, so a long value does not wrap inside the tile.
  value_->setWordWrap(false);
  connect(&model_, &AppModel::languageChanged, this, &MetricTile::retranslate);
  retranslate();
}

void MetricTile::setValue(const QString& value) { value_->setText(value); }

QString MetricTile::value() const { return value_->text(); }

QString MetricTile::title() const { return title_->text(); }

void MetricTile::retranslate() { title_->setText(textOf(model_, titleKey_)); }

}  // namespace corvina
