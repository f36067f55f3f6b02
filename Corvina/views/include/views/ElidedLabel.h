#pragma once

#include "views/TextLabel.h"

namespace corvina {

// One line of text that gives up its head when narrow ("…/Documents/Work"): paths, whose end
// tells most. The whole text is its help text and what accessibility reads.
class ElidedLabel : public TextLabel {
  Q_OBJECT

public:
  explicit ElidedLabel(TextStyle style, Tone tone = Tone::primary, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const noexcept { return fullText_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void elide();

  QString fullText_;
};

}  // namespace corvina
