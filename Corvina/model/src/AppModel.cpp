#include "model/AppModel.h"

#include "model/LifetimeBound.h"
#include "model/LoggingCommandRunner.h"
#include "model/SettingsFile.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"

#include <QLocale>
#include <QStringList>

#include <string>

namespace corvina {

using lockcore::TextKey;

AppModel::AppModel(PlatformServices platform, std::optional<std::filesystem::path> storageURL,
                   bool startMonitoring, QObject* parent)
    : QObject(parent),
      platform_(std::move(platform)),
      securityProbe_(std::move(platform_.securityProbe)),
      metadataURL_(storageURL ? std::move(*storageURL) : defaultSettingsPath()),
      passwordStore_(
          std::make_shared<lockcore::AppPasswordStore>(metadataURL_.parent_path() / "app-password.json")),
      service_(std::make_shared<LoggingCommandRunner>(platform_.runner), platform_.diskImageToolPath),
      settingsWriter_(new SettingsWriter(metadataURL_, this)) {
  connect(settingsWriter_, &SettingsWriter::written, this, [this](bool ok) {
    if (!ok) setAlert(TextKey::metadataFailed);
  });
  refreshPasswordStatus();
  removeLeftoverTemporaries();
  loadSettings();  // the loaded list of restricted applications goes to the workspace
  if (startMonitoring) installMonitoring();
}

// Monitoring and tasks hold the model weakly: nothing of it runs once it is gone.
AppModel::~AppModel() = default;

lockcore::Language AppModel::currentLanguage() const {
  if (const auto language = lockcore::languageFromRawValue(preferences_.language.toStdString())) {
    return *language;
  }
  std::vector<std::string> identifiers;
  for (const QString& identifier : QLocale::system().uiLanguages()) {
    identifiers.push_back(identifier.toStdString());
  }
  return lockcore::preferredLanguage(identifiers);
}

void AppModel::clearAlert() {
  if (!alert_) return;
  alert_.reset();
  emit alertChanged();
}

void AppModel::setAlert(TextKey key) {
  if (alert_ == key) return;
  alert_ = key;
  emit alertChanged();
}

void AppModel::setLanguage(const QString& language) {
  Preferences changed = preferences_;
  changed.language = language;
  setPreferences(std::move(changed));
  save();
}

void AppModel::setIdleMinutes(int minutes) {
  Preferences changed = preferences_;
  changed.idleMinutes = minutes;
  setPreferences(std::move(changed));
  save();
}

void AppModel::setLockOnSleep(bool lockOnSleep) {
  Preferences changed = preferences_;
  changed.lockOnSleep = lockOnSleep;
  setPreferences(std::move(changed));
  save();
  if (!monitoring_) return;
  if (lockOnSleep) {
    platform_.sleepWatcher->holdSleep();
  } else {
    platform_.sleepWatcher->releaseSleep();
  }
}

void AppModel::save() {
  if (!storageAvailable_) {
    setAlert(TextKey::metadataFailed);
    return;
  }
  std::string bytes;
  try {
    bytes = lockcore::encodeJson(toJson(preferences_));
  } catch (...) {
    logFailure(tessarySettings, QStringLiteral("encoding the settings"), std::current_exception());
    setAlert(TextKey::metadataFailed);
    return;
  }
  settingsWriter_->write(std::move(bytes));
}

QCoro::Task<> AppModel::flushSettings() {
  while (!settingsWriter_->idle()) {
    co_await nextSignal(settingsWriter_, &SettingsWriter::drained);
  }
}

void AppModel::removeLeftoverTemporaries() const {
  // Nothing writes either file yet: whatever temporary file is there, a killed save left behind.
  for (const std::filesystem::path& file : {metadataURL_, passwordStore_->url()}) {
    const QString path = QString::fromStdString(file.string());
    try {
      for (const std::string& name : lockcore::removeLeftoverTemporaries(file)) {
        qCInfo(tessarySettings).noquote() << "removed" << name.c_str() << "that an interrupted save of" << path
                                          << "left behind";
      }
    } catch (...) {
      logFailure(tessarySettings, QStringLiteral("removing what interrupted saves of %1 left behind").arg(path),
                 std::current_exception());
    }
  }
}

void AppModel::loadSettings() {
  SettingsLoad load = corvina::loadSettings(metadataURL_);
  switch (load.outcome) {
  case SettingsLoad::absent: break;
  case SettingsLoad::loaded: setPreferences(std::move(load.preferences)); break;
  case SettingsLoad::damaged:
    // Never overwritten in this run: whatever is in it stays for the user to recover.
    qCWarning(tessarySettings).noquote() << QString::fromStdString(metadataURL_.string()) << load.problem.c_str()
                                         << "- nothing will be saved in this run";
    setStorageAvailable(false);
    setAlert(TextKey::metadataFailed);
    break;
  }
}

// --- Published fields -----------------------------------------------------------------------

void AppModel::setPreferences(Preferences preferences) {
  if (preferences == preferences_) return;
  const bool languageChanges = preferences.language != preferences_.language;
  const bool appsChange = preferences.apps != preferences_.apps;
  preferences_ = std::move(preferences);
  emit preferencesChanged();
  if (languageChanges) emit languageChanged();
  if (appsChange) updateRestrictedEntries();
}

void AppModel::setAttachments(std::optional<std::vector<lockcore::Attachment>> attachments) {
  if (attachments == attachments_) return;
  attachments_ = std::move(attachments);
  emit attachmentsChanged();
}

void AppModel::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
}

void AppModel::setSessions(QSet<QString> sessions) {
  if (sessions == sessions_) return;
  sessions_ = std::move(sessions);
  emit sessionsChanged();
}

void AppModel::removeSession(const QString& identifier) {
  QSet<QString> sessions = sessions_;
  sessions.remove(identifier);
  setSessions(std::move(sessions));
}

void AppModel::setAppFailures(QSet<QString> failures) {
  if (failures == appFailures_) return;
  appFailures_ = std::move(failures);
  emit appFailuresChanged();
}

void AppModel::setSecurityVerdict(TextKey item, TextKey verdict) {
  const auto found = security_.find(item);
  if (found != security_.end() && found->second == verdict) return;
  security_[item] = verdict;
  emit securityChanged();
}

void AppModel::setCheckingSecurity(bool checking) {
  if (checking == checkingSecurity_) return;
  checkingSecurity_ = checking;
  emit checkingSecurityChanged();
}

void AppModel::setStorageAvailable(bool available) {
  if (available == storageAvailable_) return;
  storageAvailable_ = available;
  emit storageAvailableChanged();
}

void AppModel::setAppPasswordKind(std::optional<lockcore::PasswordKind> kind) {
  if (kind == appPasswordKind_) return;
  appPasswordKind_ = kind;
  emit appPasswordKindChanged();
}

void AppModel::setCredentialStatusLoaded(bool loaded) {
  if (loaded == credentialStatusLoaded_) return;
  credentialStatusLoaded_ = loaded;
  emit credentialStatusLoadedChanged();
}

void AppModel::setAuthenticationRequest(std::optional<AuthenticationRequest> request) {
  if (request == authenticationRequest_) return;
  authenticationRequest_ = std::move(request);
  emit authenticationRequestChanged();
}

void AppModel::setIsAppUnlocked(bool unlocked) {
  if (unlocked == isAppUnlocked_) return;
  isAppUnlocked_ = unlocked;
  emit isAppUnlockedChanged();
}

}  // namespace corvina
