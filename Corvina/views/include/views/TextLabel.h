#pragma once

#include "views/LabelHeights.h"
#include "views/Tone.h"

#include <QLabel>

#include <cstdint>

namespace corvina {

// Text sizes relative to the desktop's body font.
enum class TextStyle : std::uint8_t { largeTitle, title, title2, headline, body, callout, caption, caption2, metric };

// A plain-text label in one text style and tone, wrapping by default, and in Japanese only
// between phrases. Its colour follows the application palette, so it is right in light and dark
// alike.
class TextLabel : public QLabel {
  Q_OBJECT

public:
  explicit TextLabel(TextStyle style, Tone tone = Tone::primary, QWidget* parent = nullptr);

  // The text as given; the label shows it with Japanese phrases kept whole.
  QString text() const;
  void setText(const QString& text);

  void setTone(Tone tone);
  Tone tone() const noexcept { return tone_; }

  // The font of a style, leaving the family to the application font.
  static QFont font(TextStyle style);
  using QLabel::font;

  int heightForWidth(int width) const override;

protected:
  void changeEvent(QEvent* event) override;

private:
  void applyTone();
  void keepPhrasesInOneFont(const QString& joined);

  Tone tone_;
  bool applyingTone_ = false;
  mutable LabelHeights heights_;
};

}  // namespace corvina
