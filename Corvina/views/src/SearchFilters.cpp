#include "views/SearchFilters.h"

#include "LockCore/Language.h"
#include "LockCore/SearchQuery.h"

#include <span>
#include <string>

namespace corvina {
namespace {

using lockcore::TextKey;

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
  for (const std::string_view translation : lockcore::translations(key)) fields.emplace_back(translation);
}

bool matches(const QString& query, const std::vector<std::string>& fields) {
  return lockcore::SearchQuery::matches(query.toStdString(), fields);
}

}  // namespace

std::vector<lockcore::Vault> filteredVaults(const std::vector<lockcore::Vault>& vaults, const QString& query) {
  std::vector<lockcore::Vault> result;
  for (const lockcore::Vault& vault : vaults) {
    if (matches(query, {vault.name, vault.path})) result.push_back(vault);
  }
  return result;
}

QList<RestrictedApp> filteredApps(const QList<RestrictedApp>& apps, const QString& query) {
  QList<RestrictedApp> result;
  for (const RestrictedApp& app : apps) {
    if (matches(query, {app.name.toStdString(), app.id.toStdString(), app.path.toStdString()})) result.append(app);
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
    for (const lockcore::Vault& vault : vaults) fields.push_back(vault.name);
  }
  return matches(query, fields);
}

}  // namespace corvina
