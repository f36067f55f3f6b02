#include "views/Tone.h"

#include "views/Theme.h"

namespace corvina {

QColor toneColor(Tone tone, const QPalette& palette) {
  switch (tone) {
  case Tone::primary: return palette.color(QPalette::WindowText);
  case Tone::secondary: return Theme::secondaryText(palette);
  case Tone::tertiary: return Theme::tertiaryText(palette);
  case Tone::accent: return Theme::accent(palette);
  case Tone::warning: return Theme::warning(palette);
  case Tone::error: return Theme::error(palette);
  // Light on the dark accent of light mode, dark on the light accent of dark mode.
  case Tone::onAccent: return Theme::isDark(palette) ? QColor(12, 28, 24) : QColor(Qt::white);
  }
  return palette.color(QPalette::WindowText);
}

}  // namespace corvina
