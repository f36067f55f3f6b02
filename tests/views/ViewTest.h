#pragma once

#include "ModelOnFakes.h"

#include "views/ContentView.h"

#include "views/Sheet.h"
#include "views/Texts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>

namespace corvina {

// A sheet standing in for the forms the factory makes.
class PlainSheet final : public Sheet {
public:
  PlainSheet(AppModel& model, QWidget* parent) : Sheet(model, 400, parent) { retranslate(); }

protected:
  void retranslate() override { confirmButton()->setText(textOf(model(), lockcore::TextKey::save)); }
  void confirm() override { accept(); }
};

// The real window content on a real model built on fakes. Monitoring is off, so attachments
// stay unknown until a test refreshes them.
class ViewTest : public ModelOnFakes {
protected:
  ~ViewTest() override;

  // The model, and the window content shown on it.
  ContentView& show(SheetFactory sheets = standardSheets());
  // Answers the app-password sheet that covers the window at launch.
  void unlockWindow();

  // Replaces the field's text as an input method commits it, which is how Hangul and Han reach it.
  static void commitText(QLineEdit* field, const QString& text);

  // The child of the given type and name; fails the test when there is none.
  template <class T>
  static T* child(const QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }

  std::unique_ptr<ContentView> view_;
};

}  // namespace corvina
