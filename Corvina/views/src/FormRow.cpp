/*
 * Places a translated title beside a control; the title is the control's buddy and also gives the
 * control its accessible name. An expanding control takes the spare width, and any other control
 * is pushed to the right edge by a stretch.
 */
#include "views/FormRow.h"

#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>

namespace corvina {

FormRow::FormRow(const AppModel& model, lockcore::TextKey titleKey, QWidget* control, QWidget* parent)
    : QWidget(parent), model_(model), titleKey_(titleKey), title_(new TextLabel(TextStyle::body)), control_(control) {
  title_->setWordWrap(false);
  title_->setBuddy(control_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(title_);
  if (control_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) {
    layout->addWidget(control_, 1);
  } else {
    layout->addStretch(1);
    layout->addWidget(control_);
  }
  connect(&model_, &AppModel::languageChanged, this, &FormRow::retranslate);
  retranslate();
}

void FormRow::retranslate() {
  title_->setText(textOf(model_, titleKey_));
  // Reads back the label's text, so the accessible name always matches what is shown.
  control_->setAccessibleName(title_->text());
}

}  // namespace corvina
