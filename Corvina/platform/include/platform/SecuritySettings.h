#pragma once

namespace corvina {

// The desktop's own privacy and security settings, where the desktop has them.
class SecuritySettings {
public:
  virtual ~SecuritySettings() = default;

  // Whether this desktop has settings that open() can show.
  virtual bool available() const = 0;
  // Shows them without waiting for them; does nothing when they are not available.
  virtual void open() = 0;
};

}  // namespace corvina
