#pragma once

#include <QIcon>
#include <QWidget>

namespace corvina {

// An application's own icon, drawn at a fixed size: the desktop entry's Icon from the icon
// theme (or its file, when the entry names one), else a generic program icon.
class ApplicationIcon : public QWidget {
  Q_OBJECT

public:
  ApplicationIcon(const QString& iconName, int size, QWidget* parent = nullptr);

  // The icon for an entry's Icon key; never null.
  static QIcon icon(const QString& iconName);

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QIcon icon_;
  int size_;
};

}  // namespace corvina
