// Every text colour of the theme, on every surface it is drawn on, is readable by the WCAG 2.1 AA
// measure in both appearances.
#include "views/ProminentButton.h"
#include "views/Symbol.h"
#include "views/Theme.h"
#include "views/ThemedStyle.h"
#include "views/Tone.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace corvina {
namespace {

// Body text; large text (18 pt and more) may go down to 3:1, but every tone also draws small text.
constexpr double kTextContrast = 4.5;
// Symbols and control borders.
constexpr double kGraphicContrast = 3.0;

// Converts one sRGB channel in 0..1 to linear light as WCAG relative luminance defines it: small
// values are scaled linearly, larger ones follow the 2.4 power curve, so 0.5 becomes ((0.5 +
// 0.055) / 1.055)^2.4 ≈ 0.214.
double channel(double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); }

// Weights the linear channels by eye sensitivity, so pure white gives 1.0, pure black 0 and green
// counts about ten times as much as blue.
double luminance(const QColor& color) {
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The colour seen where a translucent colour is painted over an opaque one.
QColor over(const QColor& top, const QColor& below) {
  // Only the top colour's alpha is used: the lower colour is treated as opaque and the result is
  // opaque, so white at alpha 0.5 over black gives 0.5 grey in each channel.
  const double alpha = top.alphaF();
  const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
  return QColor::fromRgbF(static_cast<float>(mix(top.redF(), below.redF())),
                          static_cast<float>(mix(top.greenF(), below.greenF())),
                          static_cast<float>(mix(top.blueF(), below.blueF())));
}

// Blends translucent text over the surface first, so it is measured as it appears; the ratio runs
// from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05).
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

// Pairs the palette under test with the name printed in failure traces.
struct Appearance {
  const char* name;
  QPalette palette;
};

// The toolkit's light palette and the dark one the screenshots use.
std::vector<Appearance> appearances() {
  // The temporary style is owned by the unique_ptr only long enough to read its palette; the dark
  // palette copies it and overrides just the window, base and button fills and the three text
  // roles, so every other role stays as in the light one.
  const QPalette light = std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))->standardPalette();
  QPalette dark = light;
  const QColor text(232, 232, 232);
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Button, QColor(60, 60, 60));
  // Disabled text in each of the three roles gets the same mid grey, 120 in each channel.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(role, text);
    dark.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  return {{"light", light}, {"dark", dark}};
}

// The colour must be opaque, because contrast ignores the background's alpha; translucent tints
// are therefore composited over the window before they become surfaces.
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
  // Notices are the accent or warning tint at 12% over the window and the selected row the accent
  // at 24%; on these only primary and secondary text is checked, and each carries only its own
  // tone as a symbol.
  return {{"window", window, everyTone, everyTone},
          {"panel", Theme::panelColor(palette), everyTone, everyTone},
          {"accent notice", over(withAlpha(Theme::accent(palette), 0.12f), window), plainText, {Tone::accent}},
          {"warning notice", over(withAlpha(Theme::warning(palette), 0.12f), window), plainText, {Tone::warning}},
          {"selected sidebar row",
           over(withAlpha(Theme::accent(palette), 0.24f), window),
           {Tone::primary},
           {Tone::accent}}};
}

// Two appearances times five surfaces: every text tone must reach 4.5:1 and every symbol tone 3:1
// on the surface it is listed for.
TEST(ContrastTest, EveryToneIsReadableOnEverySurfaceItIsDrawnOn) {
  for (const Appearance& appearance : appearances()) {
    for (const Surface& surface : surfaces(appearance.palette)) {
      const auto check = [&](const std::vector<Tone>& tones, double needed) {
        for (const Tone tone : tones) {
          // The tone is printed as its integer value, and the trace names the appearance and
          // surface so a failure shows which pair fell short.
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

// One label colour serves both accent and error fills, so it must reach text contrast against each
// of them.
TEST(ContrastTest, LabelsOnFilledButtonsAreReadable) {
  for (const Appearance& appearance : appearances()) {
    SCOPED_TRACE(appearance.name);
    const QColor label = Theme::onAccent(appearance.palette);
    EXPECT_GE(contrast(label, Theme::accent(appearance.palette)), kTextContrast);
    EXPECT_GE(contrast(label, Theme::error(appearance.palette)), kTextContrast);
  }
}

// The border must stand out at 3:1 both on the window and inside fields drawn on the base colour.
TEST(ContrastTest, ControlEdgesStandOutFromTheWindowAndFromFields) {
  for (const Appearance& appearance : appearances()) {
    const QColor border = Theme::controlBorder(appearance.palette);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
      SCOPED_TRACE(std::string(appearance.name) + " role " + std::to_string(role));
      EXPECT_GE(contrast(border, appearance.palette.color(role)), kGraphicContrast);
    }
  }
}

// The strongest contrast any pixel of the area has against the colour.
double strongestInk(const QImage& image, const QRect& area, const QColor& background) {
  // Starting at 1, the lowest possible ratio, means an area holding only the background or an
  // empty rectangle returns 1; both bounds are inclusive because a QRect's right and bottom are
  // its last pixels.
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
    }
  }
  return strongest;
}

// Shows the widget on the palette, in the toolkit's own style wrapped as the application wraps it.
class StyledControlTest : public ::testing::Test {
protected:
  // The palette is set before the style and polish so the widget picks it up, and adjustSize gives
  // it its size hint so grab has pixels to capture.
  void use(QWidget& widget, const QPalette& palette) {
    QApplication::setPalette(palette);
    widget.setStyle(&style_);
    widget.ensurePolished();
    widget.adjustSize();
  }
  // Puts back a default palette so the next test does not start in this test's appearance.
  ~StyledControlTest() override { QApplication::setPalette(QPalette()); }

  ThemedStyle style_{QStringLiteral("Fusion")};
};

// Some pixel of the unticked indicator must reach 3:1 against both the field and window colours,
// so its edge shows whichever of them surrounds it.
TEST_F(StyledControlTest, AnUntickedCheckBoxShowsItsEdgeInBothAppearances) {
  for (const Appearance& appearance : appearances()) {
    SCOPED_TRACE(appearance.name);
    QCheckBox box;
    use(box, appearance.palette);
    const QImage image = box.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    EXPECT_GE(strongestInk(image, indicator, appearance.palette.color(QPalette::Base)), kGraphicContrast);
    EXPECT_GE(strongestInk(image, indicator, appearance.palette.color(QPalette::Window)), kGraphicContrast);
  }
}

TEST_F(StyledControlTest, TheSymbolOnADisabledProminentButtonIsAsVisibleAsItsLabel) {
  for (const Appearance& appearance : appearances()) {
    SCOPED_TRACE(appearance.name);
    ProminentButton button;
    button.setIcon(symbolIcon(Symbol::plus, Tone::onAccent));
    button.setIconSize({16, 16});
    button.setEnabled(false);
    use(button, appearance.palette);
    const QImage image = button.grab().toImage();
    // The fill is sampled 4 pixels in from the left edge at mid height, and the 16 by 16 symbol
    // area is centred in the grabbed image, matching the icon size set above.
    const QColor fill = image.pixelColor(4, image.height() / 2);
    const QRect symbol((image.width() - 16) / 2, (image.height() - 16) / 2, 16, 16);
    // The disabled label must still be slightly distinct from its fill (above 1.3), and the
    // symbol's strongest pixel must match that label contrast within 0.1, so the symbol is dimmed
    // neither more nor less than the text.
    const double label = contrast(appearance.palette.color(QPalette::Disabled, QPalette::ButtonText), fill);
    EXPECT_GT(label, 1.3);
    EXPECT_NEAR(strongestInk(image, symbol, fill), label, 0.1);
  }
}

// The field echoes U+2022 bullets; letter spacing is 0 while it is empty and shows the
// placeholder, rises once text is typed and returns to 0 when cleared.
TEST_F(StyledControlTest, PasswordBulletsAreTextSizedAndSpacedWhileThePlaceholderIsNot) {
  QLineEdit field;
  field.setEchoMode(QLineEdit::Password);
  field.setPlaceholderText(QStringLiteral("パスワード"));
  // Only the first, light appearance is used here.
  use(field, appearances().front().palette);
  EXPECT_EQ(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field), 0x2022);
  EXPECT_EQ(field.font().letterSpacing(), 0);
  field.setText(QStringLiteral("secret"));
  EXPECT_GT(field.font().letterSpacing(), 0);
  field.clear();
  EXPECT_EQ(field.font().letterSpacing(), 0);
}

}  // namespace
}  // namespace corvina
