#pragma once

#include "platform/ApplicationEntry.h"
#include "platform/RunningApplication.h"

#include <QList>
#include <QObject>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

namespace corvina {

// The running restricted applications of the user's session and the polite quit request.
class Workspace : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Every running instance of a restricted application, one per instance (helpers whose parent
  // belongs to the same application are not listed), ordered by pid.
  virtual QList<RunningApplication> runningApplications() = 0;

  // Gone, a zombie, or its pid now belongs to another process.
  virtual bool isTerminated(const RunningApplication& application) = 0;

  // Asks the application to quit as a user would; it may ask to save, or refuse. Never kills.
  virtual void requestQuit(const RunningApplication& application) = 0;

  // After requestQuit, asks once more where the first request may not have arrived: a window
  // that was not ready for it yet, or one that appeared since. Never a second SIGTERM. False
  // when there was nothing left to ask.
  virtual bool requestQuitAgain(const RunningApplication& application) = 0;

  // The entries of the restricted applications (their paths and identifiers). Done once their
  // processes are told by them; a later call replaces an earlier one still under way.
  virtual QCoro::Task<> setRestrictedEntries(QList<ApplicationEntry> entries) = 0;

signals:
  void applicationLaunched(const corvina::RunningApplication& application);
  void applicationActivated(const corvina::RunningApplication& application);
};

}  // namespace corvina
