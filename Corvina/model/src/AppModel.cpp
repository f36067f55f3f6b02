/*
 * Builds the application model from the platform services: it takes the security probe, login
 * start and vault holders out of them, gives the vault service a logging command runner, and
 * creates the settings store, the app password kept beside the settings file and the application
 * restriction over both. The constructor forwards the helpers' signals as the model's own, clears
 * temporaries left by killed saves and only then loads the settings. Each alert setter stores the
 * alert key together with at most one detail, holders or folder, and empties the other.
 * Start-at-login changes run on a worker thread.
 */
#include "model/AppModel.h"

#include "model/LifetimeBound.h"
#include "model/LoggingCommandRunner.h"
#include "model/SettingsFile.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/AtomicFile.h"

#include <QLocale>
#include <QStringList>

#include <string>

namespace corvina {

using lockcore::TextKey;

AppModel::AppModel(PlatformServices platform, std::optional<std::filesystem::path> storageURL, bool startMonitoring,
                   QObject* parent)
    : QObject(parent),
      platform_(std::move(platform)),
      securityProbe_(std::move(platform_.securityProbe)),
      loginStart_(std::move(platform_.loginStart)),
      vaultHolders_(std::move(platform_.vaultHolders)),
      service_(std::make_shared<LoggingCommandRunner>(platform_.runner), platform_.diskImageToolPath),
      settings_(std::make_unique<SettingsStore>(storageURL ? std::move(*storageURL) : defaultSettingsPath())),
      password_(std::make_unique<AppPassword>(settings_->file().parent_path() / "app-password.json")),
      restriction_(std::make_unique<AppRestriction>(*settings_, *password_, *platform_.workspace, *platform_.catalog,
                                                    *platform_.timers)) {
  // Forwarding is connected before load() so that the loaded preferences are already announced
  // through the model.
  connect(settings_.get(), &SettingsStore::preferencesChanged, this, &AppModel::preferencesChanged);
  connect(settings_.get(), &SettingsStore::languageChanged, this, &AppModel::languageChanged);
  connect(settings_.get(), &SettingsStore::availableChanged, this, &AppModel::storageAvailableChanged);
  connect(settings_.get(), &SettingsStore::failed, this, [this] { setAlert(TextKey::metadataFailed); });
  connect(password_.get(), &AppPassword::alertRaised, this, &AppModel::setAlert);
  connect(restriction_.get(), &AppRestriction::alertRaised, this, &AppModel::setAlert);
  password_->refreshPasswordStatus();
  removeLeftoverTemporaries();
  settings_->load();  // the loaded list of restricted applications goes to the workspace
  if (startMonitoring) installMonitoring();
}

// Monitoring and tasks hold the model weakly: nothing of it runs once it is gone.
AppModel::~AppModel() = default;

// A stored tag that LockCore recognises wins; anything else, such as "system", falls back to the
// system's UI languages in their order of preference.
lockcore::Language AppModel::currentLanguage() const {
  if (const auto language = lockcore::languageFromRawValue(preferences().language.toStdString())) {
    return *language;
  }
  std::vector<std::string> identifiers;
  for (const QString& identifier : QLocale::system().uiLanguages()) {
    identifiers.push_back(identifier.toStdString());
  }
  return lockcore::preferredLanguage(identifiers);
}

// The details are emptied before the key, so a window that reacts to the alert never reads details
// left over from an earlier failure.
void AppModel::clearAlert() {
  alertHolders_.set({});
  alertFolder_.set({});
  alert_.set(std::nullopt);
}

void AppModel::setAlert(TextKey key) {
  alertHolders_.set({});
  alertFolder_.set({});
  alert_.set(key);
}

void AppModel::setLockFailure(QList<VaultHolder> holders) {
  // The details first: a window showing the alert already reads them.
  alertFolder_.set({});
  alertHolders_.set(std::move(holders));
  alert_.set(TextKey::lockFailed);
}

// The folder is set before the key, for the same reason as the holders of a lock failure.
void AppModel::setOpenFailure(QString folder) {
  alertHolders_.set({});
  alertFolder_.set(std::move(folder));
  alert_.set(TextKey::noFileManager);
}

void AppModel::setLanguage(const QString& language) {
  settings_->updatePreferences([&](Preferences& preferences) { preferences.language = language; });
}

void AppModel::setIdleMinutes(int minutes) {
  settings_->updatePreferences([&](Preferences& preferences) { preferences.idleMinutes = minutes; });
}

void AppModel::setLockOnSleep(bool lockOnSleep) {
  settings_->updatePreferences([&](Preferences& preferences) { preferences.lockOnSleep = lockOnSleep; });
  // The preference is saved either way; the hold on sleep only changes while monitoring is
  // installed.
  if (!monitoring_) return;
  if (lockOnSleep) {
    platform_.sleepWatcher->holdSleep();
  } else {
    platform_.sleepWatcher->releaseSleep();
  }
}

void AppModel::setLockOnScreenLock(bool lockOnScreenLock) {
  settings_->updatePreferences([&](Preferences& preferences) { preferences.lockOnScreenLock = lockOnScreenLock; });
}

QCoro::Task<> AppModel::setStartAtLogin(bool startAtLogin) {
  // Only the latest wish is kept: for example, true then false asked during the first change makes
  // the loop apply off once on has finished; true, false, true ends after the first change.
  loginStartWanted_ = startAtLogin;
  if (applyingLoginStart_) co_return;  // the change under way goes on to this one
  applyingLoginStart_ = true;
  while (loginStartWanted_ && *loginStartWanted_ != preferences().startAtLogin) {
    const bool wanted = *loginStartWanted_;
    const auto apply = [loginStart = loginStart_, wanted] { loginStart->setEnabled(wanted); };
    const std::string choice = wanted ? "on" : "off";
    const bool applied = co_await succeedsOnWorker(this, tessarySettings, "turning the start at login", choice, apply);
    // On failure the preference keeps its old value and any newer wish is dropped with it.
    if (!applied) {
      setAlert(TextKey::loginStartFailed);
      break;
    }
    // The preference is updated only after the change took effect, so the loop condition compares
    // against what is really applied.
    settings_->updatePreferences([&](Preferences& preferences) { preferences.startAtLogin = wanted; });
  }
  loginStartWanted_.reset();
  applyingLoginStart_ = false;
}

void AppModel::save() { settings_->save(); }

QCoro::Task<> AppModel::flushSettings() { return settings_->flush(); }

void AppModel::removeLeftoverTemporaries() const {
  // Nothing writes either file yet: whatever temporary file is there, a killed save left behind.
  for (const std::filesystem::path& file : {settings_->file(), password_->file()}) {
    const QString path = QString::fromStdString(file.string());
    try {
      // A failure is logged for that file alone; the loop still cleans the other one.
      for (const std::string& name : lockcore::removeLeftoverTemporaries(file)) {
        qCInfo(tessarySettings).noquote()
            << "removed" << name.c_str() << "that an interrupted save of" << path << "left behind";
      }
    } catch (...) {
      logFailure(tessarySettings, QStringLiteral("removing what interrupted saves of %1 left behind").arg(path),
                 std::current_exception());
    }
  }
}

}  // namespace corvina
