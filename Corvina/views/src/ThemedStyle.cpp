/*
 * A proxy style that changes a base style in four places: it outlines checkbox indicators, widens
 * push buttons, sets the password character and spaces password bullets. The spacing comes from a
 * BulletSpacing helper that polish attaches to each password field it sees. After that, the helper
 * follows the field's text on its own.
 */
#include "views/ThemedStyle.h"

#include "views/Theme.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

namespace corvina {
namespace {

constexpr QChar kBullet(0x2022);
// Pixels added on each side of a push button's label.
constexpr int kLabelRoom = 6;
// Pixels between two bullets: the text bullet alone sits too close to the next one.
constexpr qreal kBulletSpacing = 2.5;
constexpr QLatin1String kBulletSpacingName("bulletSpacing");

// Spaces the bullets of a password field while it hides any; its placeholder keeps the text's
// own spacing.
class BulletSpacing final : public QObject {
public:
  // The helper is parented to the field, so it is destroyed with it. polish looks for its object
  // name to avoid adding a second helper. The first apply covers any text the field already holds.
  explicit BulletSpacing(QLineEdit* field) : QObject(field), field_(field) {
    setObjectName(kBulletSpacingName);
    connect(field, &QLineEdit::textChanged, this, &BulletSpacing::apply);
    apply();
  }

private:
  void apply() {
    const qreal spacing = field_->text().isEmpty() ? 0 : kBulletSpacing;
    // setFont is skipped when the spacing is already right, so typing a second character does no
    // font work.
    if (field_->font().letterSpacing() == spacing) return;
    QFont font = field_->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    field_->setFont(font);
  }

  QLineEdit* field_;
};

}  // namespace

ThemedStyle::ThemedStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

void ThemedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  // The base indicator is drawn first, so the outline lands on top of it.
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorCheckBox) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(Theme::controlBorder(option->palette), 1));
  painter->setBrush(Qt::NoBrush);
  // The half-pixel inset puts the 1-pixel antialiased stroke on pixel centres, keeping the whole
  // line inside the indicator rect.
  painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter->restore();
}

void ThemedStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  auto* field = qobject_cast<QLineEdit*>(widget);
  // polish can run more than once for the same widget, so an existing direct child named
  // bulletSpacing prevents a duplicate helper.
  if (field && field->echoMode() == QLineEdit::Password &&
      !field->findChild<QObject*>(kBulletSpacingName, Qt::FindDirectChildrenOnly)) {
    new BulletSpacing(field);
  }
}

QSize ThemedStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                    const QWidget* widget) const {
  QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
  // Example: a button the base style sizes 80 wide comes out 92 wide.
  if (type == CT_PushButton) size.rwidth() += 2 * kLabelRoom;
  return size;
}

int ThemedStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
  if (hint == SH_LineEdit_PasswordCharacter) return kBullet.unicode();
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace corvina
