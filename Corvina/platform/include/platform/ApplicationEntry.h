#pragma once

#include <QString>

#include <optional>

namespace corvina {

// A desktop entry (.desktop file) read for restriction: what a bundle is on other desktops.
struct ApplicationEntry {
  QString path;                       // the .desktop file
  QString identifier;                 // the desktop file ID, e.g. "org.example.Editor.desktop"
  QString name;                       // the localized Name
  QString iconName;                   // the Icon key, for the icon theme; may be empty
  std::optional<QString> executable;  // TryExec, else Exec's program resolved on PATH

  friend bool operator==(const ApplicationEntry&, const ApplicationEntry&) = default;
};

}  // namespace corvina
