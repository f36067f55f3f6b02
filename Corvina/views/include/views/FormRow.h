#pragma once

#include "LockCore/TextKey.h"

#include <QWidget>

namespace corvina {

class AppModel;
class TextLabel;

// A labelled line of a form: the title on the left and its control on the right. A control
// that expands takes the rest of the line; any other keeps its own width at the right edge.
// The control is announced under the title.
class FormRow : public QWidget {
  Q_OBJECT

public:
  FormRow(const AppModel& model, lockcore::TextKey titleKey, QWidget* control, QWidget* parent = nullptr);

private:
  void retranslate();

  const AppModel& model_;
  lockcore::TextKey titleKey_;
  TextLabel* title_;
  QWidget* control_;
};

}  // namespace corvina
