/*
 * Draws a one-pixel horizontal rule across its full width in the palette's text colour, mostly
 * transparent and a little stronger on dark palettes.
 */
#include "views/Divider.h"

#include "views/Theme.h"

#include <QApplication>
#include <QPainter>

namespace corvina {

Divider::Divider(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
  const QPalette palette = QApplication::palette(this);
  QColor line = palette.color(QPalette::WindowText);
  line.setAlphaF(Theme::isDark(palette) ? 0.14f : 0.12f);
  QPainter(this).fillRect(rect(), line);
}

}  // namespace corvina
