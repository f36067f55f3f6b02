#pragma once

#include "ModelOnFakes.h"

#include "views/ContentView.h"

#include <QWidget>

#include <memory>

namespace corvina {

// The real window content on a real model built on fakes. Monitoring is off, so attachments
// stay unknown until a test refreshes them.
class ViewTest : public ModelOnFakes {
protected:
  ~ViewTest() override;

  // The model, and the window content shown on it.
  ContentView& show(SheetFactory sheets = {});
  // Answers the app-password sheet that covers the window at launch.
  void unlockWindow();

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
