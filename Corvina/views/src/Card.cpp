/*
 * A rounded frame that paints its own fill: the panel colour with a hairline, or an accent or
 * warning tint at tintOpacity_. setFill and setTintOpacity only store the value and schedule a
 * repaint.
 */
#include "views/Card.h"

#include "views/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace corvina {

Card::Card(QWidget* parent, Fill fill, int radius) : QFrame(parent), fill_(fill), radius_(radius) {
  setFrameShape(QFrame::NoFrame);
}

void Card::setFill(Fill fill) {
  if (fill_ == fill) return;
  fill_ = fill;
  update();
}

void Card::setTintOpacity(float opacity) {
  // Unlike setFill, repaints even when the value is unchanged.
  tintOpacity_ = opacity;
  update();
}

void Card::paintEvent(QPaintEvent*) {
  const QPalette palette = QApplication::palette(this);
  QColor color;
  switch (fill_) {
  case Fill::panel: color = Theme::panelColor(palette); break;
  case Fill::accentTint: color = Theme::accent(palette); break;
  case Fill::warningTint: color = Theme::warning(palette); break;
  }
  // Only the tints take the opacity; the panel colour keeps its own alpha.
  if (fill_ != Fill::panel) color.setAlphaF(tintOpacity_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset puts the 1-pixel hairline on pixel centres, inside the widget.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  painter.fillPath(path, color);
  if (fill_ == Fill::panel) {
    // A hairline keeps a white card apart from a light window.
    QColor line = palette.color(QPalette::WindowText);
    line.setAlphaF(Theme::isDark(palette) ? 0.10f : 0.08f);
    painter.setPen(QPen(line, 1));
    painter.drawPath(path);
  }
}

}  // namespace corvina
