/*
 * Shows a tinted card holding a symbol and a selectable line of text looked up by key from the
 * model. The text is re-read whenever the language changes. The warning flag chooses the warning
 * tint and tone, and otherwise the accent ones.
 */
#include "views/Notice.h"

#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>

namespace corvina {

Notice::Notice(const AppModel& model, lockcore::TextKey key, Symbol symbol, bool warning, QWidget* parent)
    : Card(parent, warning ? Fill::warningTint : Fill::accentTint),
      model_(model),
      key_(key),
      text_(new TextLabel(TextStyle::callout, Tone::secondary)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);
  layout->addWidget(new SymbolView(symbol, 18, warning ? Tone::warning : Tone::accent), 0, Qt::AlignTop);
  layout->addWidget(text_, 1);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(&model_, &AppModel::languageChanged, this, &Notice::retranslate);
  // Called once here so the label has text before any language change arrives.
  retranslate();
}

void Notice::retranslate() { text_->setText(textOf(model_, key_)); }

}  // namespace corvina
