/*
 * A card with a headline title and a body column that subclasses and owners fill with widgets.
 * Texts added through addText are stored with their keys, so that retranslate can reset them and
 * the title whenever the model's language changes.
 */
#include "views/SettingsSection.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

namespace corvina {

SettingsSection::SettingsSection(const AppModel& model, lockcore::TextKey title, QWidget* parent)
    : Card(parent),
      model_(model),
      title_(title),
      titleLabel_(new TextLabel(TextStyle::headline)),
      body_(new QVBoxLayout) {
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(10);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(12);
  layout->addWidget(titleLabel_);
  layout->addLayout(body_);
  connect(&model_, &AppModel::languageChanged, this, &SettingsSection::retranslate);
  // Sets the title for the first time rather than waiting for a language change.
  retranslate();
}

TextLabel* SettingsSection::addText(lockcore::TextKey key, TextStyle style, Tone tone) {
  auto* label = new TextLabel(style, tone);
  label->setText(textOf(model_, key));
  // Storing the key, not the text, is what lets retranslate show the label in a new language.
  // Widgets added straight to body() are not retranslated here.
  texts_.append({label, key});
  body_->addWidget(label);
  return label;
}

void SettingsSection::retranslate() {
  titleLabel_->setText(textOf(model_, title_));
  for (const auto& [label, key] : std::as_const(texts_)) label->setText(textOf(model_, key));
}

}  // namespace corvina
