/*
 * Settings section with a picker holding a system-language entry followed by each language the
 * core lists, every item carrying its stored value. Choosing an item writes that value to the
 * model, and render sets the picker back from the stored preference whenever the preferences
 * change.
 */
#include "views/LanguageSection.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include "LockCore/Language.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

LanguageSection::LanguageSection(AppModel& model, QWidget* parent)
    : SettingsSection(model, TextKey::language, parent), model_(model), picker_(new QComboBox) {
  picker_->setObjectName(QStringLiteral("languagePicker"));
  // The first item stands for following the system, and its text is set in retranslate.
  picker_->addItem(QString(), Preferences::kSystemLanguage);
  for (const lockcore::Language language : lockcore::kAllLanguages) {
    picker_->addItem(fromUtf8(lockcore::displayName(language)), fromUtf8(lockcore::rawValue(language)));
  }
  picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  body()->addWidget(picker_, 0, Qt::AlignLeft);

  connect(picker_, &QComboBox::activated, this, [this](int index) {
    const QString language = picker_->itemData(index).toString();
    // Skipping an unchanged choice avoids a needless write and language change.
    if (language != model_.preferences().language) model_.setLanguage(language);
  });
  connect(&model_, &AppModel::preferencesChanged, this, &LanguageSection::render);
  connect(&model_, &AppModel::languageChanged, this, &LanguageSection::retranslate);
  retranslate();
  render();
}

void LanguageSection::retranslate() {
  picker_->setItemText(0, textOf(model_, TextKey::systemLanguage));
  // The section's title names the picker.
  picker_->setAccessibleName(textOf(model_, TextKey::language));
}

void LanguageSection::render() {
  // A stored value that names no language follows the system, as the first entry does.
  const int index = picker_->findData(model_.preferences().language);
  picker_->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace corvina
