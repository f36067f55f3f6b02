#pragma once

#include <QProxyStyle>

namespace corvina {

// The desktop's widget style with the window's own touches: a check box always has an edge that
// stands out, where some styles draw it barely lighter or darker than its fill, and password
// fields hide characters behind the text bullet, which CJK fonts draw at text size, rather than
// the full-width circle, with room between them. Push buttons leave room around their labels,
// which CJK glyphs fill to the edge of their em box.
class ThemedStyle final : public QProxyStyle {
  Q_OBJECT

public:
  // Wraps the style of that name, as QStyleFactory knows it.
  explicit ThemedStyle(const QString& baseStyle);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace corvina
