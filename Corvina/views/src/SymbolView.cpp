/*
 * A square widget of fixed size that paints one symbol in a tone. Its setters repaint only when
 * the value actually changes. The icon is built anew from symbolIcon on every paint and drawn in
 * its disabled mode while the widget is disabled.
 */
#include "views/SymbolView.h"

#include <QPainter>

namespace corvina {

SymbolView::SymbolView(Symbol symbol, int size, Tone tone, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), tone_(tone) {
  setFixedSize(size, size);
  // NoFocus keeps the symbol out of the tab order.
  setFocusPolicy(Qt::NoFocus);
}

void SymbolView::setSymbol(Symbol symbol) {
  if (symbol_ == symbol) return;
  symbol_ = symbol;
  update();
}

void SymbolView::setTone(Tone tone) {
  if (tone_ == tone) return;
  tone_ = tone;
  update();
}

QSize SymbolView::sizeHint() const { return {size_, size_}; }

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QIcon icon = symbolIcon(symbol_, tone_);
  // Passing the mode lets the icon draw itself in its disabled colour while the widget is
  // disabled.
  icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace corvina
