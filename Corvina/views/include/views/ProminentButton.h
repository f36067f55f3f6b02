#pragma once

#include <QPushButton>

namespace corvina {

// A push button filled with the accent colour, for the one main action of a view.
class ProminentButton : public QPushButton {
  Q_OBJECT

public:
  explicit ProminentButton(QWidget* parent = nullptr);

protected:
  void changeEvent(QEvent* event) override;

private:
  void applyColours();

  bool applying_ = false;
};

}  // namespace corvina
