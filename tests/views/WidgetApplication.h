#pragma once

namespace corvina {

// Widget tests need a QApplication before anything creates a plain QCoreApplication (the fakes
// do when none exists). A fixture lists this as its first base, so it comes before any member.
struct WidgetApplication {
  WidgetApplication();
};

}  // namespace corvina
