#pragma once

#include <QWidget>

namespace corvina {

// A hairline between rows of a card, as light as the card's own outline.
class Divider : public QWidget {
  Q_OBJECT

public:
  explicit Divider(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvina
