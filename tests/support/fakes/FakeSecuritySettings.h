#pragma once

#include "platform/SecuritySettings.h"

namespace corvina::fakes {

// Counts how often the settings were opened; available unless a test says otherwise.
class FakeSecuritySettings final : public SecuritySettings {
public:
  void setAvailable(bool available) { available_ = available; }
  int openCount() const noexcept { return openCount_; }

  bool available() const override { return available_; }
  void open() override { ++openCount_; }

private:
  bool available_ = true;
  int openCount_ = 0;
};

}  // namespace corvina::fakes
