#pragma once

#include "model/RestrictedApp.h"

#include "LockCore/Json.h"
#include "LockCore/Vault.h"

#include <QList>
#include <QString>

#include <vector>

namespace corvina {

// Everything persisted in settings.json.
struct Preferences {
  static inline const QString kSystemLanguage = QStringLiteral("system");

  std::vector<lockcore::Vault> vaults;
  QList<RestrictedApp> apps;
  QString language = kSystemLanguage;  // a language tag, or anything else to follow the system
  int idleMinutes = 5;                 // 0 or less: never
  bool lockOnSleep = true;
  // Added after the first release: a file without them loads with these values.
  bool lockOnScreenLock = true;
  bool startAtLogin = false;

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

// Keys in declaration order: vaults, apps, language, idleMinutes, lockOnSleep, lockOnScreenLock,
// startAtLogin.
lockcore::Json toJson(const Preferences& preferences);
// Every key of the first release required, the later ones optional, any present one of its
// type; unknown keys ignored. Throws lockcore::DecodingError.
Preferences preferencesFromJson(const lockcore::Json& json);

}  // namespace corvina
