#pragma once

#include "platform/ApplicationEntry.h"
#include "platform/RunningApplication.h"

#include <QList>
#include <QObject>

namespace corvina {

// The running applications of the user's session and the polite quit request.
class Workspace : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Every identifiable application process of the user, one per application instance
  // (helpers whose parent belongs to the same application are not listed), ordered by pid.
  virtual QList<RunningApplication> runningApplications() = 0;

  // Gone, a zombie, or its pid now belongs to another process.
  virtual bool isTerminated(const RunningApplication& application) = 0;

  // Asks the application to quit as a user would; it may ask to save, or refuse. Never kills.
  virtual void requestQuit(const RunningApplication& application) = 0;

  // The entries of the restricted applications, so their processes can be identified by
  // executable when nothing else names them.
  virtual void setRestrictedEntries(const QList<ApplicationEntry>& entries) = 0;

signals:
  void applicationLaunched(const corvina::RunningApplication& application);
  void applicationActivated(const corvina::RunningApplication& application);
};

}  // namespace corvina
