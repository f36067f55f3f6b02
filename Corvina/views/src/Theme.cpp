/*
 * Colours derived from a palette: isDark compares window and window-text lightness, and each
 * colour picks its dark or light variant from that test. The text shades are the window-text
 * colour at reduced alpha. Also gives a font family for each language.
 */
#include "views/Theme.h"

namespace corvina {

bool Theme::isDark(const QPalette& palette) {
  // A palette counts as dark when its background is darker than its text, whatever their absolute
  // values.
  return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor Theme::accent(const QPalette& palette) {
  return isDark(palette) ? QColor::fromRgbF(0.45f, 0.80f, 0.68f) : QColor::fromRgbF(0.12f, 0.39f, 0.34f);
}

QColor Theme::onAccent(const QPalette& palette) { return isDark(palette) ? QColor(12, 28, 24) : QColor(Qt::white); }

QColor Theme::panelColor(const QPalette& palette) {
  return isDark(palette) ? QColor::fromRgbF(0.17f, 0.17f, 0.17f) : QColor::fromRgbF(1.0f, 1.0f, 1.0f);
}

QColor Theme::warning(const QPalette& palette) { return isDark(palette) ? QColor(255, 159, 10) : QColor(170, 80, 0); }

QColor Theme::error(const QPalette& palette) { return isDark(palette) ? QColor(255, 105, 97) : QColor(200, 30, 30); }

QColor Theme::secondaryText(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  // Secondary text is 0.70 alpha in dark palettes and 0.66 in light ones; tertiary text below uses
  // 0.58 in both.
  color.setAlphaF(isDark(palette) ? 0.70f : 0.66f);
  return color;
}

QColor Theme::tertiaryText(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.58f);
  return color;
}

QColor Theme::controlBorder(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  // Control borders use the window-text colour at half alpha.
  color.setAlphaF(0.5f);
  return color;
}

QString Theme::fontFamily(lockcore::Language language) {
  switch (language) {
  case lockcore::Language::japanese: return QStringLiteral("Noto Sans CJK JP");
  case lockcore::Language::traditionalChinese: return QStringLiteral("Noto Sans CJK TC");
  case lockcore::Language::simplifiedChinese: return QStringLiteral("Noto Sans CJK SC");
  case lockcore::Language::korean: return QStringLiteral("Noto Sans CJK KR");
  }
  // Any other language value falls back to the family used for Japanese.
  return QStringLiteral("Noto Sans CJK JP");
}

}  // namespace corvina
