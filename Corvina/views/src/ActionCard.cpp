/*
 * A clickable card button with a symbol, a headline title over a secondary body text, and an
 * up-right arrow. It paints itself as a rounded panel that darkens on hover and on press and gets
 * a highlight ring on focus. Its texts come from the two keys and are set again, with the
 * accessible name and description, on each language change.
 */
#include "views/ActionCard.h"

#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/Theme.h"

#include "model/AppModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvina {

ActionCard::ActionCard(const AppModel& model, lockcore::TextKey titleKey, lockcore::TextKey bodyKey, Symbol symbol,
                       QWidget* parent)
    : QAbstractButton(parent),
      model_(model),
      titleKey_(titleKey),
      bodyKey_(bodyKey),
      title_(new TextLabel(TextStyle::headline)),
      body_(new TextLabel(TextStyle::callout, Tone::secondary)) {
  // Strong focus lets both Tab and clicks reach the card, which paints its own focus ring.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title_);
  texts->addWidget(body_);
  texts->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 16);
  layout->setSpacing(14);
  layout->addWidget(new SymbolView(symbol, 26, Tone::accent), 0, Qt::AlignTop);
  layout->addLayout(texts, 1);
  layout->addWidget(new SymbolView(Symbol::arrowUpRight, 14, Tone::accent), 0, Qt::AlignTop);

  connect(&model_, &AppModel::languageChanged, this, &ActionCard::retranslate);
  retranslate();
}

// Both sizes come from the layout of symbols and texts.
QSize ActionCard::sizeHint() const { return layout()->sizeHint(); }

QSize ActionCard::minimumSizeHint() const { return layout()->minimumSize(); }

void ActionCard::retranslate() {
  title_->setText(textOf(model_, titleKey_));
  body_->setText(textOf(model_, bodyKey_));
  setAccessibleName(title_->text());
  setAccessibleDescription(body_->text());
}

void ActionCard::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ActionCard::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void ActionCard::paintEvent(QPaintEvent*) {
  const QPalette palette = QApplication::palette(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The path is inset by one pixel so that the border pen, up to 2 pixels wide and centred on the
  // path, is not clipped at the widget's edge.
  path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
  painter.fillPath(path, Theme::panelColor(palette));
  if (isDown() || hovered_) {
    QColor overlay = palette.color(QPalette::WindowText);
    // Pressing wins over hovering: 10% of the text colour over the panel against 4%.
    overlay.setAlphaF(isDown() ? 0.10f : 0.04f);
    painter.fillPath(path, overlay);
  }
  QColor line = palette.color(QPalette::WindowText);
  line.setAlphaF(0.08f);
  QPen pen(line, 1);
  // Focus swaps the faint 8% line for a 2-pixel highlight.
  if (hasFocus()) pen = QPen(palette.color(QPalette::Highlight), 2);
  painter.setPen(pen);
  painter.drawPath(path);
}

}  // namespace corvina
