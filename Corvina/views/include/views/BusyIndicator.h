#pragma once

#include <QTimer>
#include <QWidget>

namespace corvina {

// A small spinning progress indicator for work of unknown length; it turns only while shown.
class BusyIndicator : public QWidget {
  Q_OBJECT

public:
  explicit BusyIndicator(int size = 16, QWidget* parent = nullptr);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  int size_;
  int angle_ = 0;
  QTimer timer_;
};

}  // namespace corvina
