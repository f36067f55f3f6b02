/*
 * Tells whether a desktop file ID belongs to the desktop session itself: with one trailing
 * ".desktop" removed, it must equal a name in the exact list or begin with a prefix in the prefix
 * list. Both comparisons are case-sensitive.
 */
#include "SessionComponents.h"

#include <QString>

#include <algorithm>
#include <array>

namespace corvina {

namespace {

// Whole IDs, without ".desktop".
constexpr std::array kExact{
    QLatin1String("org.gnome.Settings"),
    QLatin1String("org.gnome.ScreenSaver"),
    QLatin1String("org.kde.plasmashell"),
    QLatin1String("systemsettings"),
    QLatin1String("org.kde.systemsettings"),
    QLatin1String("org.kde.polkit-kde-authentication-agent-1"),
    QLatin1String("xfce4-settings-manager"),
};

// Families of IDs: a component and its helpers and settings pages.
constexpr std::array kPrefixes{
    QLatin1String("org.gnome.Shell"),
    QLatin1String("gnome-shell"),
    QLatin1String("org.gnome.SettingsDaemon."),
    QLatin1String("gnome-settings-daemon"),
    QLatin1String("gnome-session"),
    QLatin1String("gnome-control-center"),
    QLatin1String("gnome-screensaver"),
    QLatin1String("org.kde.kwin"),
    QLatin1String("kwin_"),
    QLatin1String("org.kde.ksmserver"),
    QLatin1String("ksmserver"),
    QLatin1String("org.kde.kscreenlocker"),
    QLatin1String("org.kde.kded"),
    QLatin1String("kded5"),
    QLatin1String("kded6"),
    QLatin1String("kcm_"),
    QLatin1String("xfce4-session"),
    QLatin1String("xfwm4"),
    QLatin1String("xfce4-panel"),
    QLatin1String("xfdesktop"),
    QLatin1String("xfce4-screensaver"),
    QLatin1String("light-locker"),
    QLatin1String("xscreensaver"),
};

}  // namespace

bool isSessionComponent(const QString& desktopFileId) {
  QString name = desktopFileId;
  const QLatin1String suffix(".desktop");
  // For example, "org.gnome.Settings.desktop" becomes "org.gnome.Settings", which then matches
  // exactly.
  if (name.endsWith(suffix)) name.chop(suffix.size());
  // A prefix needs no separator after it, so "org.gnome.Shell.Extensions" matches
  // "org.gnome.Shell" and any ID starting with "kcm_" matches.
  return std::any_of(kExact.begin(), kExact.end(), [&](QLatin1String id) { return name == id; }) ||
         std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](QLatin1String prefix) { return name.startsWith(prefix); });
}

}  // namespace corvina
