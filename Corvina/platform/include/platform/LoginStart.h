#pragma once

namespace corvina {

// Whether Tessary starts, in the tray only, when the person logs in to the desktop.
class LoginStart {
public:
  virtual ~LoginStart() = default;

  // Arranges or cancels the start at login. Throws a std::exception when it
  // cannot, leaving what was there before.
  virtual void setEnabled(bool enabled) = 0;
};

}  // namespace corvina
