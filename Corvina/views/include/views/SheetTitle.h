#pragma once

#include "views/Symbol.h"

#include <QWidget>

namespace corvina {

class TextLabel;

// A sheet's title: a symbol beside a bold title-sized text.
class SheetTitle : public QWidget {
  Q_OBJECT

public:
  explicit SheetTitle(Symbol symbol, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const;

private:
  TextLabel* text_;
};

}  // namespace corvina
