#pragma once

#include <QString>

#include <sys/types.h>

namespace corvina {

// A process that keeps an unlocked vault in use, as the person knows it.
struct VaultHolder {
  QString name;  // the application's name from its desktop entry, else the program's name
  pid_t pid = 0;

  friend bool operator==(const VaultHolder&, const VaultHolder&) = default;
};

}  // namespace corvina
