/*
 * A push button filled with the theme's accent colour, or its error colour for the destructive
 * kind, with a label in the on-accent colour. Both colours are set for the active and inactive
 * groups and applied again whenever the palette changes.
 */
#include "views/ProminentButton.h"

#include "views/Theme.h"

#include <QApplication>
#include <QEvent>

namespace corvina {

ProminentButton::ProminentButton(QWidget* parent, Kind kind) : QPushButton(parent), kind_(kind) { applyColours(); }

void ProminentButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  // applying_ stops recursion: the setPalette call inside applyColours raises a PaletteChange of
  // its own.
  if (event->type() == QEvent::PaletteChange && !applying_) applyColours();
}

void ProminentButton::applyColours() {
  applying_ = true;
  const QPalette base = QApplication::palette(this);
  const QColor fill = kind_ == Kind::destructive ? Theme::error(base) : Theme::accent(base);
  const QColor label = Theme::onAccent(base);
  QPalette palette = this->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Button, fill);
    palette.setColor(group, QPalette::ButtonText, label);
  }
  setPalette(palette);
  applying_ = false;
}

}  // namespace corvina
