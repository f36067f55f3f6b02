/*
 * Runs a child process and gathers its standard output as whole lines: readLines appends new bytes
 * to partial_ and moves each finished line into lines_, keeping an unterminated tail for later.
 * lines() and waitForLine() both call readLines first and share the same growing list. Standard
 * error goes straight to the test's own. The destructor asks a running child to end, and kills it
 * only after ten seconds.
 */
#include "ChildProcess.h"

#include <QDeadlineTimer>

namespace tessary::test {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(program, arguments);
  process_.waitForStarted();
}

ChildProcess::~ChildProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) process_.kill();
  process_.waitForFinished();
}

pid_t ChildProcess::pid() const { return static_cast<pid_t>(process_.processId()); }

void ChildProcess::readLines() {
  partial_ += process_.readAllStandardOutput();
  for (auto end = partial_.indexOf('\n'); end >= 0; end = partial_.indexOf('\n')) {
    lines_.append(QString::fromUtf8(partial_.left(end)));
    partial_.remove(0, end + 1);
  }
}

QStringList ChildProcess::lines() {
  readLines();
  return lines_;
}

QString ChildProcess::waitForLine(const QString& start, std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  // seen survives each pass, so every line is tested once even as lines_ grows; an empty result
  // means the deadline passed or the child exited without a match.
  for (qsizetype seen = 0;;) {
    readLines();
    for (; seen < lines_.size(); ++seen) {
      if (lines_.at(seen).startsWith(start)) return lines_.at(seen);
    }
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return {};
    process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
  }
}

void ChildProcess::kill() {
  process_.kill();
  process_.waitForFinished();
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  if (process_.state() == QProcess::NotRunning) return true;
  return process_.waitForFinished(static_cast<int>(timeout.count()));
}

}  // namespace tessary::test
