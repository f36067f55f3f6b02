#pragma once

#include <QWidget>

class QPushButton;

namespace corvina {

class AppModel;
class TextLabel;

// What covers the window until the app password has been entered. Its one control asks for the
// password again, after the person cancelled the sheet that asked.
class LockScreen : public QWidget {
  Q_OBJECT

public:
  explicit LockScreen(const AppModel& model, QWidget* parent = nullptr);

  QPushButton* unlockButton() const noexcept { return unlock_; }

signals:
  void unlockRequested();

private:
  void retranslate();

  const AppModel& model_;
  TextLabel* title_;
  TextLabel* reason_;
  QPushButton* unlock_;
};

}  // namespace corvina
