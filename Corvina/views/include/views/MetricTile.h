#pragma once

#include "views/Card.h"
#include "views/Symbol.h"

#include "LockCore/TextKey.h"

namespace corvina {

class AppModel;
class TextLabel;

// An overview tile: a symbol, a large value and its caption.
class MetricTile : public Card {
  Q_OBJECT

public:
  MetricTile(const AppModel& model, lockcore::TextKey titleKey, Symbol symbol, QWidget* parent = nullptr);

  void setValue(const QString& value);
  QString value() const;
  QString title() const;

private:
  void retranslate();

  const AppModel& model_;
  lockcore::TextKey titleKey_;
  TextLabel* value_;
  TextLabel* title_;
};

}  // namespace corvina
