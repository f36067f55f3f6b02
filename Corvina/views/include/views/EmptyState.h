#pragma once

#include "views/Symbol.h"

#include "LockCore/TextKey.h"

#include <QWidget>

namespace corvina {

class AppModel;
class SymbolView;
class TextLabel;

// The empty state of a list: a large symbol, a title and a body text, centred.
class EmptyState : public QWidget {
  Q_OBJECT

public:
  EmptyState(const AppModel& model, lockcore::TextKey titleKey, Symbol symbol, lockcore::TextKey bodyKey,
             QWidget* parent = nullptr);

  // A list shows one of two states (nothing yet, nothing found) in the same place.
  void setContent(lockcore::TextKey titleKey, Symbol symbol, lockcore::TextKey bodyKey);

private:
  void retranslate();

  const AppModel& model_;
  lockcore::TextKey titleKey_;
  lockcore::TextKey bodyKey_;
  SymbolView* symbol_;
  TextLabel* title_;
  TextLabel* body_;
};

}  // namespace corvina
