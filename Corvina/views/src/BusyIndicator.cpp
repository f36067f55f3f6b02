/*
 * A spinner that draws a faint full ring and a brighter 100-degree arc over it. The arc moves 30
 * degrees every 40 ms, but the timer runs only while the widget is shown.
 */
#include "views/BusyIndicator.h"

#include <QApplication>
#include <QPainter>

namespace corvina {

BusyIndicator::BusyIndicator(int size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  setFocusPolicy(Qt::NoFocus);
  timer_.setInterval(40);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Twelve steps make one turn, about 0.48 seconds at 40 ms each.
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

QSize BusyIndicator::sizeHint() const { return {size_, size_}; }

void BusyIndicator::showEvent(QShowEvent* event) {
  timer_.start();
  QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is a 1.5-pixel minimum or an eighth of the size, e.g. 2 for 16. The inset by the same
  // width keeps the round caps inside the widget.
  const qreal width = qMax(1.5, size_ / 8.0);
  const QRectF bounds = QRectF(rect()).adjusted(width, width, -width, -width);
  QColor track = QApplication::palette(this).color(QPalette::WindowText);
  track.setAlphaF(0.15f);
  painter.setPen(QPen(track, width, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(bounds);
  QColor arc = track;
  arc.setAlphaF(0.75f);
  painter.setPen(QPen(arc, width, Qt::SolidLine, Qt::RoundCap));
  // Qt angles are in sixteenths of a degree; a negative start moves the arc clockwise as angle_
  // grows.
  painter.drawArc(bounds, -angle_ * 16, 100 * 16);
}

}  // namespace corvina
