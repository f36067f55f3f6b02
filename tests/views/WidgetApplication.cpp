/*
 * Builds one function-local static QApplication on the first construction and reuses it
 * afterwards; argc and argv are static because QApplication keeps referring to them for as long as
 * it lives.
 */
#include "WidgetApplication.h"

#include <QApplication>

namespace corvina {

WidgetApplication::WidgetApplication() {
  static int argc = 1;
  static char name[] = "tessary-widget-tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

}  // namespace corvina
