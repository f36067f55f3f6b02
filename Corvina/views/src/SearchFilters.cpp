/*
 * Filters vaults and apps by a search query, and decides whether a settings section matches a
 * query. Vaults are checked on name and path, apps on name, id and path. Each filter prepares one
 * SearchQuery per call and reuses it for every item. A setting matches on the translations of its
 * title key and of the keys related to that title. The language section also matches language
 * display names, and the folder-password section also matches vault names.
 */
#include "views/SearchFilters.h"

#include "LockCore/Language.h"
#include "LockCore/SearchQuery.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace corvina {
namespace {

using lockcore::TextKey;

// The arrays are static, so the returned span stays valid after the call returns. A title not
// listed here gives an empty span, so only the title's own translations are searched.
std::span<const TextKey> relatedKeys(TextKey title) {
  static constexpr std::array kFolderPassword{
      TextKey::folderPasswordHelp, TextKey::changePassword, TextKey::createVault,     TextKey::passwordType,
      TextKey::digitsOnly,         TextKey::lettersOnly,    TextKey::lettersAndDigits};
  static constexpr std::array kAppPassword{TextKey::appPasswordHelp, TextKey::changePassword, TextKey::setPassword,
                                           TextKey::passwordType,    TextKey::digitsOnly,     TextKey::lettersOnly,
                                           TextKey::lettersAndDigits};
  static constexpr std::array kLanguage{TextKey::systemLanguage};
  static constexpr std::array kAutoLock{TextKey::autoLockBody, TextKey::sleepLock, TextKey::minutes,
                                        TextKey::screenLock};
  static constexpr std::array kStartup{TextKey::startAtLogin, TextKey::startAtLoginHelp};
  static constexpr std::array kSecurity{TextKey::fileVault, TextKey::gatekeeper, TextKey::sip, TextKey::checkSecurity};
  static constexpr std::array kPrivacy{TextKey::privacyBody};
  switch (title) {
  case TextKey::folderPassword: return kFolderPassword;
  case TextKey::appPassword: return kAppPassword;
  case TextKey::language: return kLanguage;
  case TextKey::autoLock: return kAutoLock;
  case TextKey::startup: return kStartup;
  case TextKey::security: return kSecurity;
  case TextKey::privacy: return kPrivacy;
  default: return {};
  }
}

void appendTranslations(std::vector<std::string>& fields, TextKey key) {
  // Every translation of the key is added, not just the current language's.
  for (const std::string_view translation : lockcore::translations(key)) fields.emplace_back(translation);
}

bool matches(const QString& query, const std::vector<std::string>& fields) {
  // Settings use the static matches over owned strings, while the list filters use a prepared
  // query over views.
  return lockcore::SearchQuery::matches(query.toStdString(), fields);
}

}  // namespace

std::vector<lockcore::Vault> filteredVaults(const std::vector<lockcore::Vault>& vaults, const QString& query) {
  lockcore::SearchQuery prepared(query.toStdString());
  std::vector<lockcore::Vault> result;
  for (const lockcore::Vault& vault : vaults) {
    // The views point into the vault itself, which outlives the check.
    const std::array<std::string_view, 2> fields{vault.name, vault.path};
    if (prepared.accepts(fields)) result.push_back(vault);
  }
  return result;
}

QList<RestrictedApp> filteredApps(const QList<RestrictedApp>& apps, const QString& query) {
  lockcore::SearchQuery prepared(query.toStdString());
  QList<RestrictedApp> result;
  for (const RestrictedApp& app : apps) {
    // App fields are QStrings and must be converted first. texts is declared before fields so the
    // views in fields point into strings that are still alive.
    const std::array<std::string, 3> texts{app.name.toStdString(), app.id.toStdString(), app.path.toStdString()};
    const std::array<std::string_view, 3> fields{texts[0], texts[1], texts[2]};
    if (prepared.accepts(fields)) result.append(app);
  }
  return result;
}

bool settingMatches(TextKey title, const QString& query, const std::vector<lockcore::Vault>& vaults) {
  std::vector<std::string> fields;
  appendTranslations(fields, title);
  for (const TextKey related : relatedKeys(title)) appendTranslations(fields, related);
  if (title == TextKey::language) {
    for (const lockcore::Language language : lockcore::kAllLanguages) {
      fields.emplace_back(lockcore::displayName(language));
    }
  }
  if (title == TextKey::folderPassword) {
    // Vault names are included so that searching for a vault's name finds the folder-password
    // setting.
    for (const lockcore::Vault& vault : vaults) fields.push_back(vault.name);
  }
  return matches(query, fields);
}

}  // namespace corvina
