#include "views/ProminentButton.h"

#include "views/Theme.h"

#include <QApplication>
#include <QEvent>

namespace corvina {

ProminentButton::ProminentButton(QWidget* parent) : QPushButton(parent) { applyColours(); }

void ProminentButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && !applying_) applyColours();
}

void ProminentButton::applyColours() {
  applying_ = true;
  const QPalette base = QApplication::palette(this);
  const QColor accent = Theme::accent(base);
  const QColor label = Theme::onAccent(base);
  QPalette palette = this->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Button, accent);
    palette.setColor(group, QPalette::ButtonText, label);
  }
  setPalette(palette);
  applying_ = false;
}

}  // namespace corvina
