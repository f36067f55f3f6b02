#pragma once

#include "LockCore/Language.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace corvina {

// The window's named colours and its font family, chosen from the application palette and the
// display language.
class Theme {
public:
  Theme() = delete;

  // Dark when the window colour is darker than its text.
  static bool isDark(const QPalette& palette);

  // Tints icons, links, metric values and notices that are not warnings.
  static QColor accent(const QPalette& palette);
  // Labels on the accent: light on the dark accent of light mode, dark on the light one of dark mode.
  static QColor onAccent(const QPalette& palette);
  // Fills cards, tiles and the search bar.
  static QColor panelColor(const QPalette& palette);
  // Tints warnings.
  static QColor warning(const QPalette& palette);
  // Error messages in sheets.
  static QColor error(const QPalette& palette);
  // Text of lesser weight: captions, help texts.
  static QColor secondaryText(const QPalette& palette);
  static QColor tertiaryText(const QPalette& palette);
  // The edge of a control such as a check box, visible on the window and on a field's fill.
  static QColor controlBorder(const QPalette& palette);

  // The family whose Han glyphs have the language's regional shapes.
  static QString fontFamily(lockcore::Language language);
};

}  // namespace corvina
