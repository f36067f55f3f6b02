/*
 * Settings section for automatic locking: a combo box of idle minutes and two check boxes for
 * locking on sleep and on screen lock. The person's edits go straight to the model's setters. The
 * model's preferencesChanged brings the stored values back through render. languageChanged
 * relabels every combo item from the minutes it carries.
 */
#include "views/AutoLockSection.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>

namespace corvina {

using lockcore::TextKey;

namespace {

// The idle minutes offered; 0 never locks.
constexpr std::array kChoices{0, 1, 5, 15, 30};

}  // namespace

AutoLockSection::AutoLockSection(AppModel& model, QWidget* parent)
    : SettingsSection(model, TextKey::autoLock, parent),
      model_(model),
      pickerTitle_(new TextLabel(TextStyle::body)),
      picker_(new QComboBox),
      sleepLock_(new QCheckBox),
      screenLock_(new QCheckBox) {
  picker_->setObjectName(QStringLiteral("autoLockPicker"));
  sleepLock_->setObjectName(QStringLiteral("sleepLockToggle"));
  screenLock_->setObjectName(QStringLiteral("screenLockToggle"));
  // Items carry their minutes as data; their texts come from retranslate.
  for (const int minutes : kChoices) picker_->addItem(QString(), minutes);
  picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  pickerTitle_->setWordWrap(false);
  pickerTitle_->setBuddy(picker_);

  auto* pickerRow = new QHBoxLayout;
  pickerRow->setSpacing(12);
  pickerRow->addWidget(pickerTitle_);
  pickerRow->addWidget(picker_);
  pickerRow->addStretch(1);

  addText(TextKey::autoLockBody, TextStyle::body, Tone::secondary);
  body()->addLayout(pickerRow);
  body()->addWidget(sleepLock_);
  addText(TextKey::sleepHelp, TextStyle::caption, Tone::secondary);
  body()->addWidget(screenLock_);

  // activated fires only on the person's choice, not on setCurrentIndex in render. The comparison
  // skips writing an unchanged value.
  connect(picker_, &QComboBox::activated, this, [this](int index) {
    const int minutes = picker_->itemData(index).toInt();
    if (minutes != model_.preferences().idleMinutes) model_.setIdleMinutes(minutes);
  });
  connect(sleepLock_, &QCheckBox::clicked, this, [this](bool checked) { model_.setLockOnSleep(checked); });
  connect(screenLock_, &QCheckBox::clicked, this, [this](bool checked) { model_.setLockOnScreenLock(checked); });
  connect(&model_, &AppModel::preferencesChanged, this, &AutoLockSection::render);
  connect(&model_, &AppModel::languageChanged, this, &AutoLockSection::retranslate);
  retranslate();
  render();
}

// For example, 15 gives "15" followed by the translated word for minutes; 0 or less gives the
// translated "never".
QString AutoLockSection::minutesLabel(int minutes) const {
  if (minutes <= 0) return textOf(model_, TextKey::never);
  return QStringLiteral("%1 %2").arg(minutes).arg(textOf(model_, TextKey::minutes));
}

void AutoLockSection::retranslate() {
  const QString title = textOf(model_, TextKey::autoLock);
  pickerTitle_->setText(title);
  picker_->setAccessibleName(title);
  for (int index = 0; index < picker_->count(); ++index) {
    picker_->setItemText(index, minutesLabel(picker_->itemData(index).toInt()));
  }
  sleepLock_->setText(textOf(model_, TextKey::sleepLock));
  screenLock_->setText(textOf(model_, TextKey::screenLock));
}

void AutoLockSection::render() {
  // Any value of none or fewer minutes never locks; another value from the settings file is
  // shown as it is, in its place among the choices.
  const int stored = model_.preferences().idleMinutes;
  // Negative values are shown as 0.
  const int minutes = stored < 0 ? 0 : stored;
  int index = picker_->findData(minutes);
  // An unlisted value gets its own item, inserted before the first larger choice. For example, 10
  // passes 0, 1 and 5 and goes in at index 3, before 15. The item stays, so later renders find it
  // and retranslate relabels it.
  if (index < 0) {
    index = 0;
    while (index < picker_->count() && picker_->itemData(index).toInt() < minutes) ++index;
    picker_->insertItem(index, minutesLabel(minutes), minutes);
  }
  picker_->setCurrentIndex(index);
  sleepLock_->setChecked(model_.preferences().lockOnSleep);
  screenLock_->setChecked(model_.preferences().lockOnScreenLock);
}

}  // namespace corvina
