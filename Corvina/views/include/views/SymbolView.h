#pragma once

#include "views/Symbol.h"
#include "views/Tone.h"

#include <QWidget>

namespace corvina {

// A symbol drawn at a fixed size in a tone; a picture only, so accessibility passes over it.
class SymbolView : public QWidget {
  Q_OBJECT

public:
  SymbolView(Symbol symbol, int size, Tone tone = Tone::primary, QWidget* parent = nullptr);

  void setSymbol(Symbol symbol);
  void setTone(Tone tone);
  Symbol symbol() const noexcept { return symbol_; }
  Tone tone() const noexcept { return tone_; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Symbol symbol_;
  int size_;
  Tone tone_;
};

}  // namespace corvina
