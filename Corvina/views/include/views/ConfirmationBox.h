#pragma once

#include "LockCore/TextKey.h"

#include <QMessageBox>

namespace corvina {

class AppModel;

// Asks to confirm an action on one thing: the action's title with the thing's name under it, a
// help paragraph, the confirm button and Cancel, in the model's language. A destructive action
// makes Cancel the default button, so Return never deletes anything by accident.
class ConfirmationBox : public QMessageBox {
  Q_OBJECT

public:
  struct Texts {
    lockcore::TextKey title;
    lockcore::TextKey message;
    lockcore::TextKey confirm;
  };

  ConfirmationBox(const AppModel& model, Texts texts, QString subject, bool destructive, QWidget* parent);

  // Sets every text in the model's current language.
  void retranslate();
  // Whether it ended by the confirm button; closed from its title bar, it did not.
  bool isConfirmed() const;

private:
  const AppModel& model_;
  Texts texts_;
  QString subject_;
};

}  // namespace corvina
