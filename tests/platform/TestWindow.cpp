// A real client for the workspace tests: an X11 window (or none) that can refuse to close.
//   tessary-test-window [--refuse-close] [--no-window] [--block-term] [--spawn PROGRAM ARGS...]
// Prints "ready" once it runs, "close-refused" for every close request it turns down and
// "spawned PID" for the child it starts. On SIGTERM it passes the signal on to that child,
// prints "terminated" and exits with 0, so a test can tell SIGTERM from any other end. With
// --block-term, SIGTERM stays pending instead, for a test to look for in /proc.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QStringList>

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t childPid = 0;

void terminated(int) {
  if (childPid > 0) ::kill(static_cast<pid_t>(childPid), SIGTERM);
  constexpr char kMessage[] = "terminated\n";
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(0);
}

class RefusingWindow : public QRasterWindow {
protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    std::printf("close-refused\n");
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  std::signal(SIGTERM, terminated);
  if (arguments.contains(QStringLiteral("--block-term"))) {
    // Before any thread exists, so every thread inherits the mask.
    sigset_t terms;
    sigemptyset(&terms);
    sigaddset(&terms, SIGTERM);
    sigprocmask(SIG_BLOCK, &terms, nullptr);
  }
  const bool noWindow = arguments.contains(QStringLiteral("--no-window"));
  const bool refuse = arguments.contains(QStringLiteral("--refuse-close"));
  if (noWindow) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  QProcess child;
  const auto spawn = arguments.indexOf(QStringLiteral("--spawn"));
  if (spawn >= 0 && spawn + 1 < arguments.size()) {
    child.setProgram(arguments.at(spawn + 1));
    child.setArguments(arguments.mid(spawn + 2));
    child.start();
    child.waitForStarted();
    childPid = static_cast<std::sig_atomic_t>(child.processId());
    std::printf("spawned %lld\n", static_cast<long long>(child.processId()));
  }

  QRasterWindow plain;
  RefusingWindow refusing;
  QWindow& window = refuse ? static_cast<QWindow&>(refusing) : static_cast<QWindow&>(plain);
  if (!noWindow) {
    window.setTitle(QStringLiteral("Tessary test window"));
    window.resize(200, 120);
    window.show();
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return application.exec();
}
