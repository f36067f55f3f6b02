/*
 * A window-modal warning box that shows the model's current alert, its details and a single close
 * button, all in the current language.
 */
#include "views/AlertBox.h"

#include "views/AlertDetails.h"
#include "views/PhraseBreaks.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QAbstractButton>

namespace corvina {

using lockcore::TextKey;

AlertBox::AlertBox(const AppModel& model, QWidget* parent) : QMessageBox(parent), model_(model) {
  setObjectName(QStringLiteral("alert"));
  setIcon(QMessageBox::Warning);
  setWindowTitle(QStringLiteral("Tessary"));
  setWindowModality(Qt::WindowModal);
  // The button's label is set by render.
  addButton(QString(), QMessageBox::AcceptRole);
}

void AlertBox::render() {
  const std::optional<TextKey> key = model_.alert();
  // Without an alert, the box keeps what it showed before.
  if (!key) return;
  setText(keepJapanesePhrasesTogether(textOf(model_, *key)));
  showAlertDetails(*this, model_);
  for (QAbstractButton* button : buttons()) button->setText(textOf(model_, TextKey::close));
}

}  // namespace corvina
