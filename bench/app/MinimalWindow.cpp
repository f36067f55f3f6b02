// The floor of the start-up benchmark: the least a Qt 6 Widgets program does to show a window of
// Japanese text in Noto Sans CJK JP, as Tessary's window does.
#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("保管庫はすべてロックされています"));
  label.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 13));
  label.setMinimumSize(480, 320);
  label.show();
  return QApplication::exec();
}
