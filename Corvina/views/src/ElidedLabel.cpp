/*
 * Shows one line of text that, when too wide, is cut at its start with an ellipsis, while the
 * tooltip and accessible name keep the whole text. setFullText stores the text, and each resize or
 * font change cuts it again to the current contents width.
 */
#include "views/ElidedLabel.h"

#include <QEvent>

namespace corvina {

ElidedLabel::ElidedLabel(TextStyle style, Tone tone, QWidget* parent) : TextLabel(style, tone, parent) {
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  fullText_ = text;
  setToolTip(text);
  setAccessibleName(text);
  elide();
  updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const {
  // Four ellipsis widths, so the label can shrink a long way but never to nothing.
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, TextLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(fullText_) + 2, TextLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  TextLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  TextLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) elide();
}

void ElidedLabel::elide() { setText(fontMetrics().elidedText(fullText_, Qt::ElideLeft, contentsRect().width())); }

}  // namespace corvina
