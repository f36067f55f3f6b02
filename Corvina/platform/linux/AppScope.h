#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace corvina {

// The desktop file ID named by the systemd unit a process runs in, from the text of
// /proc/PID/cgroup. Desktops that follow systemd's naming put each launched application in a
// unit named after its ID, with systemd's \xNN escaping:
//   app[-LAUNCHER]-ID-RANDOM.scope       (GNOME Shell, KDE, flatpak)
//   app[-LAUNCHER]-ID[@RANDOM].service   (also ID-autostart, from systemd before 248)
//   app-ID.slice                         (the slice of a D-Bus activated or terminal application)
// A process inside a nested unit (a terminal's tab scope, say) takes the ID of the nearest
// enclosing application unit. None when the process runs in no application unit.
std::optional<QString> desktopIdFromCgroup(std::string_view cgroupFile);

}  // namespace corvina
