// The main() of the widget tests: one QApplication for every test, made before any test and
// gone before the program's static objects are.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
