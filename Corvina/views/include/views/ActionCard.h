#pragma once

#include "views/Symbol.h"

#include "LockCore/TextKey.h"

#include <QAbstractButton>

namespace corvina {

class AppModel;
class TextLabel;

// A card that acts as a button: a symbol, a title, a body text and an arrow.
class ActionCard : public QAbstractButton {
  Q_OBJECT

public:
  ActionCard(const AppModel& model, lockcore::TextKey titleKey, lockcore::TextKey bodyKey, Symbol symbol,
             QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void retranslate();

  const AppModel& model_;
  lockcore::TextKey titleKey_;
  lockcore::TextKey bodyKey_;
  TextLabel* title_;
  TextLabel* body_;
  bool hovered_ = false;
};

}  // namespace corvina
