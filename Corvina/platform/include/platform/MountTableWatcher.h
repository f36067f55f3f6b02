#pragma once

#include <QObject>

namespace corvina {

// Announces that the system's mount table changed, so that whoever lists attached vaults need
// not ask on a schedule. A vault attached or detached by any program shows up here.
class MountTableWatcher : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

signals:
  void changed();
};

}  // namespace corvina
