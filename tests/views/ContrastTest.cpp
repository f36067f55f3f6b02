// Every text colour of the theme, on every surface it is drawn on, is readable by the WCAG 2.1 AA
// measure in both appearances.
#include "views/Theme.h"
#include "views/Tone.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvina {
namespace {

// Body text; large text (18 pt and more) may go down to 3:1, but every tone also draws small text.
constexpr double kTextContrast = 4.5;
// Symbols and control borders.
constexpr double kGraphicContrast = 3.0;

double channel(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

double luminance(const QColor& color) {
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The colour seen where a translucent colour is painted over an opaque one.
QColor over(const QColor& top, const QColor& below) {
  const double alpha = top.alphaF();
  const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
  return QColor::fromRgbF(static_cast<float>(mix(top.redF(), below.redF())),
                          static_cast<float>(mix(top.greenF(), below.greenF())),
                          static_cast<float>(mix(top.blueF(), below.blueF())));
}

double contrast(const QColor& text, const QColor& background) {
  const QColor seen = over(text, background);
  const double lighter = std::max(luminance(seen), luminance(background));
  const double darker = std::min(luminance(seen), luminance(background));
  return (lighter + 0.05) / (darker + 0.05);
}

QColor withAlpha(QColor color, float alpha) {
  color.setAlphaF(alpha);
  return color;
}

struct Appearance {
  const char* name;
  QPalette palette;
};

// The toolkit's light palette and the dark one the screenshots use.
std::vector<Appearance> appearances() {
  QPalette light;
  light.setColor(QPalette::Window, QColor(239, 239, 239));
  light.setColor(QPalette::WindowText, Qt::black);
  light.setColor(QPalette::Base, Qt::white);
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::WindowText, QColor(232, 232, 232));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  return {{"light", light}, {"dark", dark}};
}

struct Surface {
  std::string name;
  QColor color;
  std::vector<Tone> text;     // tones of the text drawn on it
  std::vector<Tone> symbols;  // tones of the symbols drawn on it
};

// The surfaces text is drawn on: the window and sheets, cards, the tinted notices and the
// sidebar's selected row.
std::vector<Surface> surfaces(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window);
  const std::vector<Tone> everyTone{Tone::primary, Tone::secondary, Tone::tertiary,
                                    Tone::accent,  Tone::warning,   Tone::error};
  const std::vector<Tone> plainText{Tone::primary, Tone::secondary};
  return {{"window", window, everyTone, everyTone},
          {"panel", Theme::panelColor(palette), everyTone, everyTone},
          {"accent notice", over(withAlpha(Theme::accent(palette), 0.12f), window), plainText, {Tone::accent}},
          {"warning notice", over(withAlpha(Theme::warning(palette), 0.12f), window), plainText, {Tone::warning}},
          {"selected sidebar row",
           over(withAlpha(Theme::accent(palette), 0.24f), window),
           {Tone::primary},
           {Tone::accent}}};
}

TEST(ContrastTest, EveryToneIsReadableOnEverySurfaceItIsDrawnOn) {
  for (const Appearance& appearance : appearances()) {
    for (const Surface& surface : surfaces(appearance.palette)) {
      const auto check = [&](const std::vector<Tone>& tones, double needed) {
        for (const Tone tone : tones) {
          SCOPED_TRACE(std::string(appearance.name) + ": tone " + std::to_string(static_cast<int>(tone)) + " on " +
                       surface.name);
          EXPECT_GE(contrast(toneColor(tone, appearance.palette), surface.color), needed);
        }
      };
      check(surface.text, kTextContrast);
      check(surface.symbols, kGraphicContrast);
    }
  }
}

TEST(ContrastTest, LabelsOnTheAccentAreReadable) {
  for (const Appearance& appearance : appearances()) {
    SCOPED_TRACE(appearance.name);
    EXPECT_GE(contrast(Theme::onAccent(appearance.palette), Theme::accent(appearance.palette)), kTextContrast);
  }
}

}  // namespace
}  // namespace corvina
