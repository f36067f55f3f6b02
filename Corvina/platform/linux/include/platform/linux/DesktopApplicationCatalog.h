#pragma once

#include "platform/ApplicationCatalog.h"

namespace corvina {

// Desktop entries read and launched through GIO's GDesktopAppInfo, from bytes read as
// loadDesktopEntry reads them. Names are localized for the languages GLib takes from LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG, the same variables the display language is chosen from.
class DesktopApplicationCatalog final : public ApplicationCatalog {
public:
  std::optional<ApplicationEntry> read(const QString& desktopFilePath) const override;
  QCoro::Task<QList<ApplicationEntry>> installed() const override;
  QString ownIdentifier() const override;
  bool isSessionComponent(const QString& identifier) const override;
  // Launching through GIO expands the Exec field codes and sets GIO_LAUNCHED_DESKTOP_FILE in the
  // new process, which the workspace identifies it by.
  QCoro::Task<bool> launch(const QString& desktopFilePath) override;
};

}  // namespace corvina
