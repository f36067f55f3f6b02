/*
 * A sheet heading: a 24-pixel accent symbol beside a title-style label that takes the remaining
 * width. setText and text go straight through to the label.
 */
#include "views/SheetTitle.h"

#include "views/SymbolView.h"
#include "views/TextLabel.h"

#include <QHBoxLayout>

namespace corvina {

SheetTitle::SheetTitle(Symbol symbol, QWidget* parent) : QWidget(parent), text_(new TextLabel(TextStyle::title)) {
  auto* layout = new QHBoxLayout(this);
  // The 4-pixel bottom margin leaves a little room between the title and the form below it.
  layout->setContentsMargins(0, 0, 0, 4);
  layout->setSpacing(10);
  layout->addWidget(new SymbolView(symbol, 24, Tone::accent), 0, Qt::AlignVCenter);
  // Stretch 1 gives the label all spare width, while the symbol keeps its size and is centred
  // vertically.
  layout->addWidget(text_, 1);
}

void SheetTitle::setText(const QString& text) { text_->setText(text); }

QString SheetTitle::text() const { return text_->text(); }

}  // namespace corvina
