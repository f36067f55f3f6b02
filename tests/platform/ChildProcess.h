#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <chrono>

namespace tessary::test {

// A child process of the test, read line by line. Ended with SIGTERM when dropped, and killed
// only if it ignores that.
class ChildProcess {
public:
  ChildProcess(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const;

  // Waits until the child printed this line (or a line starting with it, returned whole).
  QString waitForLine(const QString& start, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // For a child that cannot end otherwise.
  void kill();
  bool running() const { return process_.state() != QProcess::NotRunning; }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
  int exitCode() const { return process_.exitCode(); }
  void write(const QByteArray& input) {
    process_.write(input);
    process_.waitForBytesWritten();
  }
  // Every line printed so far.
  QStringList lines();

private:
  void readLines();

  QProcess process_;
  QStringList lines_;
  QByteArray partial_;
};

}  // namespace tessary::test
