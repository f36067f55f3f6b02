/*
 * A plain-text, word-wrapping label whose font is the application font scaled for a text style and
 * whose colour follows a tone. Text goes through the phrase-joining helper on the way in and has
 * the joiners stripped on the way out. The font's style strategy is adjusted to the text whenever
 * the text or the font changes. The tone is written into the label's own palette and applied again
 * on palette changes, with a flag that ignores the change its own setPalette causes.
 */
#include "views/TextLabel.h"

#include "views/PhraseBreaks.h"

#include <QApplication>
#include <QEvent>

namespace corvina {
namespace {

struct StyleMetrics {
  qreal scale;  // of the body size
  QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style) {
  switch (style) {
  case TextStyle::largeTitle: return {2.0, QFont::Bold};
  case TextStyle::title: return {1.55, QFont::Bold};
  case TextStyle::title2: return {1.3, QFont::DemiBold};
  case TextStyle::headline: return {1.0, QFont::DemiBold};
  case TextStyle::body: return {1.0, QFont::Normal};
  case TextStyle::callout: return {0.95, QFont::Normal};
  case TextStyle::caption: return {0.88, QFont::Normal};
  case TextStyle::caption2: return {0.8, QFont::Normal};
  // metric is the largest style, 2.3 times the body size.
  case TextStyle::metric: return {2.3, QFont::Medium};
  }
  // A value outside the listed styles falls back to the body metrics.
  return {1.0, QFont::Normal};
}

}  // namespace

QFont TextLabel::font(TextStyle style) {
  const StyleMetrics styleMetrics = metrics(style);
  // A fresh font sets only size and weight, so the family still follows the application font.
  const QFont base = QApplication::font();
  QFont font;
  if (base.pointSizeF() > 0) {
    // A 10-point application font gives a 15.5-point title, for example.
    font.setPointSizeF(base.pointSizeF() * styleMetrics.scale);
  } else {
    // A pixel-sized font reports no point size, so the pixel size is scaled and rounded instead.
    // For example, a 13-pixel caption becomes qRound(11.44) = 11.
    font.setPixelSize(qRound(base.pixelSize() * styleMetrics.scale));
  }
  font.setWeight(styleMetrics.weight);
  return font;
}

TextLabel::TextLabel(TextStyle style, Tone tone, QWidget* parent) : QLabel(parent), tone_(tone) {
  // Plain text, so strings that look like markup are shown as they are.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setFont(font(style));
  applyTone();
}

// Strips the joiners that setText added, so callers get the text without them.
QString TextLabel::text() const { return withoutPhraseJoiners(QLabel::text()); }

void TextLabel::setText(const QString& text) {
  const QString joined = keepJapanesePhrasesTogether(text);
  QLabel::setText(joined);
  keepPhrasesInOneFont(joined);
}

void TextLabel::keepPhrasesInOneFont(const QString& joined) {
  const QFont::StyleStrategy strategy = phraseFontStrategy(font(), joined);
  // Returning early skips setFont. That call would send a FontChange, which would run this
  // function again.
  if (font().styleStrategy() == strategy) return;
  // Only the strategy is set: size, weight and family still come from where they came from.
  QFont adjusted = font();
  adjusted.setStyleStrategy(strategy);
  setFont(adjusted);
}

int TextLabel::heightForWidth(int width) const {
  // Delegates to heights_, handing it QLabel's own height-for-width to call for a given width.
  return heights_.forWidth(*this, width, [this](int each) { return QLabel::heightForWidth(each); });
}

void TextLabel::setTone(Tone tone) {
  if (tone_ == tone) return;
  tone_ = tone;
  applyTone();
}

void TextLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // applyingTone_ stops the PaletteChange caused by applyTone's own setPalette from starting
  // another applyTone.
  if (event->type() == QEvent::PaletteChange && !applyingTone_) applyTone();
  // Another family (the language changed) or a font set from outside may lack a character.
  if (event->type() == QEvent::FontChange) keepPhrasesInOneFont(QLabel::text());
}

void TextLabel::applyTone() {
  applyingTone_ = true;
  // The tone is taken from the application palette, not from this label's own, which already holds
  // tone colours.
  const QPalette base = QApplication::palette(this);
  QColor color = toneColor(tone_, base);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, color);
  palette.setColor(QPalette::Inactive, QPalette::WindowText, color);
  // Disabled text uses half the tone's alpha, so a fully opaque colour drops to 0.5.
  color.setAlphaF(color.alphaF() * 0.5f);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, color);
  setPalette(palette);
  applyingTone_ = false;
}

}  // namespace corvina
