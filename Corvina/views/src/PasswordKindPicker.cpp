/*
 * A combo box with one item per password kind, in kAllPasswordKinds order, so an item's index is
 * the kind's position in that list. The item texts are re-read whenever the language changes.
 */
#include "views/PasswordKindPicker.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include <algorithm>

namespace corvina {

PasswordKindPicker::PasswordKindPicker(const AppModel& model, QWidget* parent) : QComboBox(parent), model_(model) {
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (std::size_t index = 0; index < lockcore::kAllPasswordKinds.size(); ++index) addItem(QString());
  setKind(lockcore::PasswordKind::alphanumeric);
  // Connected after the first setKind, so building the picker emits no kindChanged. Any later
  // index change, whether made by the user or by setKind, emits it.
  connect(this, &QComboBox::currentIndexChanged, this, [this] { emit kindChanged(kind()); });
  connect(&model_, &AppModel::languageChanged, this, &PasswordKindPicker::retranslate);
  retranslate();
}

lockcore::PasswordKind PasswordKindPicker::kind() const {
  // currentIndex() is -1 when nothing is selected. max clamps that to 0, so the first kind in the
  // list is returned.
  return lockcore::kAllPasswordKinds[static_cast<std::size_t>(std::max(currentIndex(), 0))];
}

void PasswordKindPicker::setKind(lockcore::PasswordKind kind) {
  const auto found = std::find(lockcore::kAllPasswordKinds.begin(), lockcore::kAllPasswordKinds.end(), kind);
  setCurrentIndex(static_cast<int>(found - lockcore::kAllPasswordKinds.begin()));
}

// Texts are set per index, so this relies on the items added in the constructor matching
// kAllPasswordKinds one for one.
void PasswordKindPicker::retranslate() {
  for (std::size_t index = 0; index < lockcore::kAllPasswordKinds.size(); ++index) {
    setItemText(static_cast<int>(index), textOf(model_, lockcore::labelKey(lockcore::kAllPasswordKinds[index])));
  }
}

}  // namespace corvina
