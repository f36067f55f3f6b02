/*
 * Tells whether a desktop file ID belongs to a desktop session's own parts: GNOME, KDE Plasma and
 * Xfce shells, settings daemons, session managers, and screen lockers. A fixed table lists ID
 * stems, each matched either exactly or as a prefix. isSessionComponent strips a trailing
 * ".desktop" before comparing.
 */
#include "platform/linux/SessionComponents.h"

#include <QString>

#include <algorithm>
#include <array>

namespace corvina {

namespace {

// An ID without ".desktop", matched whole or as the start of a family of IDs.
struct Component {
  QLatin1String name;
  // True matches any ID beginning with name, so "kcm_" matches "kcm_mouse"; false requires the
  // whole ID to equal name.
  bool family;
};

// Prefix entries also take in longer IDs, so "org.gnome.Shell" matches
// "org.gnome.Shell.Extensions" as well.
constexpr std::array kComponents{
    // GNOME
    Component{QLatin1String("org.gnome.Shell"), true},
    Component{QLatin1String("gnome-shell"), true},
    Component{QLatin1String("org.gnome.SettingsDaemon."), true},
    Component{QLatin1String("gnome-settings-daemon"), true},
    Component{QLatin1String("gnome-session"), true},
    Component{QLatin1String("org.gnome.Settings"), false},
    Component{QLatin1String("gnome-control-center"), true},
    Component{QLatin1String("org.gnome.ScreenSaver"), false},
    Component{QLatin1String("gnome-screensaver"), true},
    // KDE Plasma
    Component{QLatin1String("org.kde.plasmashell"), false},
    Component{QLatin1String("org.kde.kwin"), true},
    Component{QLatin1String("kwin_"), true},
    Component{QLatin1String("org.kde.ksmserver"), true},
    Component{QLatin1String("ksmserver"), true},
    Component{QLatin1String("org.kde.kscreenlocker"), true},
    Component{QLatin1String("org.kde.kded"), true},
    Component{QLatin1String("kded5"), true},
    Component{QLatin1String("kded6"), true},
    Component{QLatin1String("systemsettings"), false},
    Component{QLatin1String("org.kde.systemsettings"), false},
    Component{QLatin1String("kcm_"), true},
    Component{QLatin1String("org.kde.polkit-kde-authentication-agent-1"), false},
    // Xfce
    Component{QLatin1String("xfce4-session"), true},
    Component{QLatin1String("xfwm4"), true},
    Component{QLatin1String("xfce4-panel"), true},
    Component{QLatin1String("xfce4-settings-manager"), false},
    Component{QLatin1String("xfdesktop"), true},
    Component{QLatin1String("xfce4-screensaver"), true},
    // Screen lockers of any desktop
    Component{QLatin1String("light-locker"), true},
    Component{QLatin1String("xscreensaver"), true},
};

}  // namespace

bool isSessionComponent(const QString& desktopFileId) {
  const QLatin1String suffix(".desktop");
  // Only one ".desktop" at the end is removed, so "gnome-session.desktop" becomes "gnome-session";
  // an ID without the suffix is compared as it stands.
  const QStringView name =
      desktopFileId.endsWith(suffix) ? QStringView(desktopFileId).chopped(suffix.size()) : QStringView(desktopFileId);
  return std::any_of(kComponents.begin(), kComponents.end(), [name](const Component& component) {
    // Both comparisons are case-sensitive.
    return component.family ? name.startsWith(component.name) : name == component.name;
  });
}

}  // namespace corvina
