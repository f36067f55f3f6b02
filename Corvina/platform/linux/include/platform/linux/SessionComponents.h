#pragma once

#include <QString>

namespace corvina {

// Whether a desktop file ID belongs to the desktop itself: the shell, the window manager, the
// session and settings daemons, the settings application and the screen locker. Restricting one
// of these could leave the user without a working session, so none is ever restricted.
//
// GNOME:  org.gnome.Shell*, gnome-shell*, org.gnome.SettingsDaemon.*, gnome-settings-daemon*,
//         gnome-session*, org.gnome.Settings, gnome-control-center*, org.gnome.ScreenSaver,
//         gnome-screensaver*
// KDE:    org.kde.plasmashell, org.kde.kwin*, kwin_*, org.kde.ksmserver*, ksmserver*,
//         org.kde.kscreenlocker*, org.kde.kded*, kded5*, kded6*, systemsettings, org.kde.systemsettings,
//         kcm_*, org.kde.polkit-kde-authentication-agent-1
// Xfce:   xfce4-session*, xfwm4*, xfce4-panel*, xfce4-settings-manager, xfdesktop*,
//         xfce4-screensaver*
// Others: light-locker*, xscreensaver*
bool isSessionComponent(const QString& desktopFileId);

}  // namespace corvina
