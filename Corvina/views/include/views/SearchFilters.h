#pragma once

#include "model/RestrictedApp.h"

#include "LockCore/TextKey.h"
#include "LockCore/Vault.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace corvina {

// The settings sections in display order; the settings search decides which are shown.
inline constexpr std::array kSettingTitles{lockcore::TextKey::folderPassword, lockcore::TextKey::appPassword,
                                           lockcore::TextKey::language,       lockcore::TextKey::autoLock,
                                           lockcore::TextKey::security,       lockcore::TextKey::privacy};

// The vaults whose name or image path match, in stored order.
std::vector<lockcore::Vault> filteredVaults(const std::vector<lockcore::Vault>& vaults, const QString& query);

// The restricted applications whose name, identifier or path match, in stored order.
QList<RestrictedApp> filteredApps(const QList<RestrictedApp>& apps, const QString& query);

// Whether a settings section matches: its title and related texts in all four languages, the
// language names for the language section, the vault names for the folder-password section.
bool settingMatches(lockcore::TextKey title, const QString& query, const std::vector<lockcore::Vault>& vaults);

}  // namespace corvina
