#pragma once

#include "views/Symbol.h"

#include "LockCore/TextKey.h"

#include <QWidget>

#include <array>

class QVBoxLayout;

namespace corvina {

class AppModel;
class Notice;

// The column's notices of what failed: unreadable settings, an unknown vault state, applications
// that would not quit. Each is made the first time it is shown, since a sound start shows none.
// Made inside its column: shown without a parent, it would open as a window of its own.
class FailureNotices final : public QWidget {
  Q_OBJECT

public:
  FailureNotices(const AppModel& model, QWidget* column);

  void render();

private:
  struct Entry {
    lockcore::TextKey key;
    Symbol symbol;
    const char* objectName;
    Notice* notice = nullptr;
  };

  void setShown(Entry& entry, bool shown);

  const AppModel& model_;
  QVBoxLayout* layout_;
  std::array<Entry, 3> entries_;
};

}  // namespace corvina
