#include "platform/linux/DesktopSecuritySettings.h"

#include <QProcess>
#include <QStandardPaths>

#include <array>

namespace corvina {

namespace {

struct Panel {
  QLatin1String desktop;      // as named in XDG_CURRENT_DESKTOP
  QLatin1String program;      // found on PATH
  QLatin1String argument;     // the panel
  QLatin1String desktopFile;  // installed with the panel
};

// In order of preference for each desktop. GNOME 43 has Device Security (Secure Boot and the
// firmware's protections) and spreads privacy over several panels; later versions gather them
// in one Privacy panel. Plasma's security and privacy category has no command of its own; its
// screen locking module is the one every Plasma installs.
constexpr std::array kPanels{
    Panel{QLatin1String("GNOME"), QLatin1String("gnome-control-center"), QLatin1String("firmware-security"),
          QLatin1String("gnome-firmware-security-panel.desktop")},
    Panel{QLatin1String("GNOME"), QLatin1String("gnome-control-center"), QLatin1String("privacy"),
          QLatin1String("gnome-privacy-panel.desktop")},
    Panel{QLatin1String("KDE"), QLatin1String("systemsettings"), QLatin1String("kcm_screenlocker"),
          QLatin1String("kcm_screenlocker.desktop")},
};

}  // namespace

DesktopSecuritySettings::DesktopSecuritySettings(const QString& currentDesktop) {
  const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const Panel& panel : kPanels) {
    if (!desktops.contains(panel.desktop, Qt::CaseInsensitive)) continue;
    if (QStandardPaths::locate(QStandardPaths::ApplicationsLocation, panel.desktopFile).isEmpty()) continue;
    const QString program = QStandardPaths::findExecutable(panel.program);
    if (program.isEmpty()) continue;
    command_ = Command{program, {panel.argument}};
    return;
  }
}

void DesktopSecuritySettings::open() {
  if (!command_) return;
  // Nothing is reported when the program does not start: the person sees no panel and can
  // open the desktop's settings themselves.
  QProcess::startDetached(command_->program, command_->arguments);
}

}  // namespace corvina
