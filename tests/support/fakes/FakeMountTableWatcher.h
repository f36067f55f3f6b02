#pragma once

#include "platform/MountTableWatcher.h"

namespace corvina::fakes {

// A mount table that changes on the test's word.
class FakeMountTableWatcher final : public MountTableWatcher {
  Q_OBJECT

public:
  using MountTableWatcher::MountTableWatcher;

  void announceChange() { emit changed(); }
};

}  // namespace corvina::fakes
