/*
 * Turns a semantic tone into a colour from the given palette. Primary uses the palette's own
 * window text; every other tone comes from Theme.
 */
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
  case Tone::onAccent: return Theme::onAccent(palette);
  }
  // Reached only for a value outside the listed enumerators, which falls back to primary.
  return palette.color(QPalette::WindowText);
}

}  // namespace corvina
