#include "views/ThemedStyle.h"

#include "views/Theme.h"

#include <QPainter>
#include <QStyleOption>

namespace corvina {

ThemedStyle::ThemedStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

void ThemedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorCheckBox) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(Theme::controlBorder(option->palette), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter->restore();
}

}  // namespace corvina
