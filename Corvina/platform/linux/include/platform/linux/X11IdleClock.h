#pragma once

#include "platform/IdleClock.h"

#include <memory>

namespace corvina {

class X11Connection;

// The X server's MIT-SCREEN-SAVER idle counter: time since the last input of any kind.
class X11IdleClock final : public IdleClock {
public:
  explicit X11IdleClock(std::shared_ptr<X11Connection> connection);

  // None when the server lacks the extension or the connection broke.
  QCoro::Task<std::optional<double>> idleSeconds() override;

private:
  std::shared_ptr<X11Connection> connection_;
  bool available_;
};

}  // namespace corvina
