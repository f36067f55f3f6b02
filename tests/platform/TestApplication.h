#pragma once

#include <QCoreApplication>

namespace tessary::test {

// The one application object of a test program, made on first use, for event loops and D-Bus.
inline QCoreApplication& testApplication() {
  static int argc = 1;
  static char name[] = "tessary-platform-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  return application;
}

}  // namespace tessary::test
