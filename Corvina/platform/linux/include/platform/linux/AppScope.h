#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace corvina {

// The systemd unit a process runs in, from the text of /proc/PID/cgroup. Desktops that follow
// systemd's naming start each application in a unit named after its desktop file ID, with
// systemd's \xNN escaping:
//   app[-LAUNCHER]-ID-RANDOM.scope       (GNOME Shell, KDE, flatpak's app-flatpak-ID-N.scope)
//   app[-LAUNCHER]-ID[@RANDOM].service   (also ID-autostart, from systemd before 248)
//   dbus-:BUS-ID@N.service              (a D-Bus activated application)
// and snapd starts each snap application in snap.NAME.APP-UUID.scope. Only the process's own
// unit counts: a terminal's tab scope inside the terminal's slice names no application.
struct AppScope {
  std::string path;                     // the cgroup path, shared by the processes of one unit
  std::optional<QString> desktopId;     // the ID the unit is named for
  std::optional<std::string> snapName;  // the snap (instance) the unit is named for

  static AppScope fromCgroup(std::string_view cgroupFile);
};

}  // namespace corvina
