#pragma once

#include <QProxyStyle>

namespace corvina {

// The desktop's widget style with the window's own touches: a check box always has an edge that
// stands out, where some styles draw it barely lighter or darker than its fill.
class ThemedStyle final : public QProxyStyle {
  Q_OBJECT

public:
  // Wraps the style of that name, as QStyleFactory knows it.
  explicit ThemedStyle(const QString& baseStyle);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace corvina
