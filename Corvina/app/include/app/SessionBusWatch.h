#pragma once

#include <QDBusConnection>
#include <QObject>

namespace corvina {

// Tells when the connection to the session bus breaks. Qt 6 leaves a process running when its
// session bus goes away and only marks the connection closed; Tessary would carry on without
// its single-instance name and without the desktop's services. A bus that was never connected
// is never lost.
class SessionBusWatch : public QObject {
  Q_OBJECT

public:
  explicit SessionBusWatch(QDBusConnection bus, QObject* parent = nullptr);

signals:
  void lost();

private slots:
  void disconnected();

private:
  QDBusConnection bus_;
  bool lost_ = false;
};

}  // namespace corvina
