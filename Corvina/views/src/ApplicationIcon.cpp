#include "views/ApplicationIcon.h"

#include <QFileInfo>
#include <QPainter>

namespace corvina {

QIcon ApplicationIcon::icon(const QString& iconName) {
  const QFileInfo file(iconName);
  if (file.isAbsolute()) {
    if (file.isFile()) return QIcon(iconName);
  } else if (!iconName.isEmpty()) {
    QIcon themed = QIcon::fromTheme(iconName);
    // Older entries name the icon with its file extension.
    if (themed.isNull()) themed = QIcon::fromTheme(file.completeBaseName());
    if (!themed.isNull()) return themed;
  }
  // The theme's generic program icon, or a drawing of one in the same full-colour manner.
  return QIcon::fromTheme(QStringLiteral("application-x-executable"), QIcon(QStringLiteral(":/icons/application.svg")));
}

ApplicationIcon::ApplicationIcon(const QString& iconName, int size, QWidget* parent)
    : QWidget(parent), icon_(icon(iconName)), size_(size) {
  setFixedSize(size, size);
  setFocusPolicy(Qt::NoFocus);
}

QSize ApplicationIcon::sizeHint() const { return {size_, size_}; }

void ApplicationIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  icon_.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

}  // namespace corvina
