#pragma once

#include "views/Card.h"
#include "views/Symbol.h"

#include "LockCore/TextKey.h"

namespace corvina {

class AppModel;
class SymbolView;
class TextLabel;

// A full-width note: a symbol and a text on a tinted panel, orange for warnings.
class Notice : public Card {
  Q_OBJECT

public:
  Notice(const AppModel& model, lockcore::TextKey key, Symbol symbol, bool warning, QWidget* parent = nullptr);

private:
  void retranslate();

  const AppModel& model_;
  lockcore::TextKey key_;
  TextLabel* text_;
};

}  // namespace corvina
