#pragma once

#include <QMessageBox>

namespace corvina {

class AppModel;

// The window's alert: the model's message, what it adds underneath (holders, a folder) and Close,
// in the model's language. Window-modal; whoever shows it clears the model's alert when it ends.
class AlertBox : public QMessageBox {
  Q_OBJECT

public:
  AlertBox(const AppModel& model, QWidget* parent);

  // Shows the model's current alert; nothing changes while there is none.
  void render();

private:
  const AppModel& model_;
};

}  // namespace corvina
