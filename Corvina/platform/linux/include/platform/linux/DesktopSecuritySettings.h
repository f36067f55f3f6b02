#pragma once

#include "platform/SecuritySettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvina {

// The settings panel of GNOME or KDE Plasma that deals with security, chosen once from the
// desktop names in XDG_CURRENT_DESKTOP: offered only when the desktop's settings program is on
// PATH and the panel's desktop file is installed, so a panel the program lacks is never opened.
class DesktopSecuritySettings final : public SecuritySettings {
public:
  struct Command {
    QString program;  // absolute path
    QStringList arguments;

    friend bool operator==(const Command&, const Command&) = default;
  };

  // currentDesktop: a colon-separated list of desktop names, as XDG_CURRENT_DESKTOP holds them.
  explicit DesktopSecuritySettings(const QString& currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP"));

  const std::optional<Command>& command() const noexcept { return command_; }

  bool available() const override { return command_.has_value(); }
  // The settings program is started on its own, not as our child.
  void open() override;

private:
  std::optional<Command> command_;
};

}  // namespace corvina
