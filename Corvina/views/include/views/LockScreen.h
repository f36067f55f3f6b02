#pragma once

#include <QWidget>

namespace corvina {

class AppModel;
class TextLabel;

// What covers the window until the app password has been entered. It has no controls: the
// authentication sheet above it is the only way on.
class LockScreen : public QWidget {
  Q_OBJECT

public:
  explicit LockScreen(const AppModel& model, QWidget* parent = nullptr);

private:
  void retranslate();

  const AppModel& model_;
  TextLabel* title_;
  TextLabel* reason_;
};

}  // namespace corvina
