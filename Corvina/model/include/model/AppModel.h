#pragma once

#include "model/AuthenticationRequest.h"
#include "model/Continuation.h"
#include "platform/PlatformServices.h"
#include "model/Preferences.h"
#include "model/RestrictedApp.h"
#include "model/SettingsWriter.h"
#include "model/VaultState.h"

#include "LockCore/AppPasswordStore.h"
#include "LockCore/Attachment.h"
#include "LockCore/Language.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/TextKey.h"
#include "LockCore/Uuid.h"
#include "LockCore/Vault.h"
#include "LockCore/VaultService.h"

#include <QObject>
#include <QSet>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace corvina {

// The one model behind the window and the tray: all state they show and every operation a
// person can start. Lives on the main thread; asynchronous operations are coroutines that
// resume there, and blocking work runs on worker threads. Every change of a published field is
// announced by its signal as soon as it is made.
class AppModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool checkingSecurity READ checkingSecurity NOTIFY checkingSecurityChanged)
  Q_PROPERTY(bool storageAvailable READ storageAvailable NOTIFY storageAvailableChanged)
  Q_PROPERTY(bool credentialStatusLoaded READ credentialStatusLoaded NOTIFY credentialStatusLoadedChanged)
  Q_PROPERTY(bool isAppUnlocked READ isAppUnlocked NOTIFY isAppUnlockedChanged)

public:
  // storageURL: the settings file; absent means $XDG_DATA_HOME/Corvina/settings.json.
  AppModel(PlatformServices platform, std::optional<std::filesystem::path> storageURL, bool startMonitoring,
           QObject* parent = nullptr);
  ~AppModel() override;

  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // --- Published state -------------------------------------------------------------------
  const Preferences& preferences() const noexcept { return preferences_; }
  const std::optional<std::vector<lockcore::Attachment>>& attachments() const noexcept {
    return attachments_;
  }
  bool busy() const noexcept { return busy_; }
  std::optional<lockcore::TextKey> alert() const noexcept { return alert_; }
  const QSet<QString>& sessions() const noexcept { return sessions_; }
  const QSet<QString>& appFailures() const noexcept { return appFailures_; }
  const std::map<lockcore::TextKey, lockcore::TextKey>& security() const noexcept { return security_; }
  bool checkingSecurity() const noexcept { return checkingSecurity_; }
  bool storageAvailable() const noexcept { return storageAvailable_; }
  std::optional<lockcore::PasswordKind> appPasswordKind() const noexcept { return appPasswordKind_; }
  bool credentialStatusLoaded() const noexcept { return credentialStatusLoaded_; }
  const std::optional<AuthenticationRequest>& authenticationRequest() const noexcept {
    return authenticationRequest_;
  }
  bool isAppUnlocked() const noexcept { return isAppUnlocked_; }

  // The stored language, or the system's preferred one when the setting names none.
  lockcore::Language currentLanguage() const;
  const std::filesystem::path& metadataURL() const noexcept { return metadataURL_; }

  // --- What the window may write -----------------------------------------------------------
  void clearAlert();
  void setAlert(lockcore::TextKey key);
  // Each stores its own field of the preferences, then saves.
  void setLanguage(const QString& language);
  void setIdleMinutes(int minutes);
  void setLockOnSleep(bool lockOnSleep);
  // Writes the preferences atomically; failures set the alert to metadataFailed. The file is
  // written off the main thread, so a failure is reported once that write has ended.
  void save();
  // Resumes once every save asked for so far has ended.
  QCoro::Task<> flushSettings();

  // --- Vaults ------------------------------------------------------------------------------
  QCoro::Task<> refresh();
  VaultState state(const lockcore::Vault& vault) const;
  QCoro::Task<> importVault(QString imagePath);
  // Creates the image at containerPath and registers it; false when busy, storage is
  // unusable (both silent) or the creation failed (alert operationFailed).
  QCoro::Task<bool> createVault(QString containerPath, QString name, int capacityGB, QString password,
                                lockcore::PasswordKind kind);
  QCoro::Task<bool> unlock(lockcore::Vault vault, QString password);
  QCoro::Task<bool> lock(lockcore::Vault vault);
  QCoro::Task<> remove(lockcore::Vault vault);
  QCoro::Task<> deleteVault(lockcore::Vault vault);
  QCoro::Task<> open(lockcore::Vault vault);
  void reveal(const lockcore::Vault& vault);
  QCoro::Task<std::optional<lockcore::TextKey>> changeVaultPassword(lockcore::Vault vault, QString current,
                                                                    QString newPassword,
                                                                    lockcore::PasswordKind kind);
  QCoro::Task<bool> lockAll();

  // --- App restriction ---------------------------------------------------------------------
  std::optional<RestrictedApp> candidate(const QString& desktopFilePath);
  std::optional<ApplicationEntry> applicationEntry(const QString& desktopFilePath) const;
  // Read off the main thread; a chooser fills its list when they arrive.
  QCoro::Task<QList<ApplicationEntry>> installedApplications();
  QCoro::Task<> addApp(RestrictedApp app);
  QCoro::Task<> removeApp(RestrictedApp app);
  QCoro::Task<> endSession(RestrictedApp app);
  QCoro::Task<bool> authenticate();
  // The authorize-launch button: authenticate, then launch under a use session.
  QCoro::Task<> authorizeLaunch(RestrictedApp app);
  QCoro::Task<> unlockAtLaunch();
  QCoro::Task<std::optional<lockcore::TextKey>> submitAuthentication(lockcore::Uuid id, QString password);
  void finishAuthentication(lockcore::Uuid id, bool success);
  void enforce(const RunningApplication& application);

  // --- App password ------------------------------------------------------------------------
  QCoro::Task<> refreshPasswordStatus();
  QCoro::Task<std::optional<lockcore::TextKey>> setAppPassword(QString current, QString newPassword,
                                                               lockcore::PasswordKind kind);
  static lockcore::TextKey passwordMessage(const std::exception_ptr& error) noexcept;

  // --- Security inspection -----------------------------------------------------------------
  QCoro::Task<> inspectSecurity();
  // Whether the desktop has security settings of its own to open, and opening them without
  // waiting; nothing is reported when they do not open.
  bool canOpenSecuritySettings() const;
  void openSecuritySettings();

signals:
  void preferencesChanged();
  void languageChanged();
  void attachmentsChanged();
  void busyChanged();
  void alertChanged();
  void sessionsChanged();
  void appFailuresChanged();
  void securityChanged();
  void checkingSecurityChanged();
  void storageAvailableChanged();
  void appPasswordKindChanged();
  void credentialStatusLoadedChanged();
  void authenticationRequestChanged();
  void isAppUnlockedChanged();

private:
  // The implementation lives in several files by concern: AppModel.cpp (state, start-up,
  // settings), AppModelVaults.cpp, AppModelRestriction.cpp, AppModelMonitoring.cpp,
  // AppModelPassword.cpp and AppModelSecurity.cpp.

  // A process asked to quit: its pid and start time, so a later process reusing the pid is new.
  using ProcessKey = std::pair<pid_t, std::uint64_t>;
  static ProcessKey processKey(const RunningApplication& application) noexcept {
    return {application.pid, application.startTime};
  }

  // Setters of the published fields: each stores and announces only a real change.
  void setAttachments(std::optional<std::vector<lockcore::Attachment>> attachments);
  void setBusy(bool busy);
  void setSessions(QSet<QString> sessions);
  void setAppFailures(QSet<QString> failures);
  void setSecurityVerdict(lockcore::TextKey item, lockcore::TextKey verdict);
  void setCheckingSecurity(bool checking);
  void setStorageAvailable(bool available);
  void setAppPasswordKind(std::optional<lockcore::PasswordKind> kind);
  void setCredentialStatusLoaded(bool loaded);
  void setAuthenticationRequest(std::optional<AuthenticationRequest> request);
  void setIsAppUnlocked(bool unlocked);
  // Replaces the preferences and announces what changed; the caller saves.
  void setPreferences(Preferences preferences);
  void removeSession(const QString& identifier);

  // Start-up.
  void removeLeftoverTemporaries() const;
  void loadSettings();
  void installMonitoring();
  // Hands the restricted applications' entries to the workspace, which tells their processes
  // by them; done once it can.
  QCoro::Task<> updateRestrictedEntries();

  // A fixed wait through the timer source; a cancelled wait counts as finished.
  QCoro::Task<> pause(std::chrono::milliseconds interval);

  // The kind of the stored app password, read off the main thread; `readable` is false when the
  // file cannot be read or decoded.
  struct StoredPasswordKind {
    bool readable = false;
    std::optional<lockcore::PasswordKind> kind;
  };
  QCoro::Task<StoredPasswordKind> readStoredPasswordKind();

  // Restriction.
  bool isRestricted(const QString& identifier) const;
  QList<RunningApplication> runningApplications(const QString& identifier) const;
  QCoro::Task<> checkQuitLater(RunningApplication application);
  QCoro::Task<> launchAuthorized(RestrictedApp app);
  // Forgets that the applications were asked to quit, then asks them again (sessions permitting).
  void enforceAgain(const QList<RunningApplication>& applications);

  // Monitoring.
  QCoro::Task<> sweep();
  QCoro::Task<> tick();
  QCoro::Task<> handleWillSleep();
  QCoro::Task<> handleDidWake();

  // Published fields.
  Preferences preferences_;
  std::optional<std::vector<lockcore::Attachment>> attachments_;
  bool busy_ = false;
  std::optional<lockcore::TextKey> alert_;
  QSet<QString> sessions_;
  QSet<QString> appFailures_;
  std::map<lockcore::TextKey, lockcore::TextKey> security_;
  bool checkingSecurity_ = false;
  bool storageAvailable_ = true;
  std::optional<lockcore::PasswordKind> appPasswordKind_;
  bool credentialStatusLoaded_ = false;
  std::optional<AuthenticationRequest> authenticationRequest_;
  bool isAppUnlocked_ = false;

  // Working state. What worker threads use is shared, so a call still running when the model
  // goes away keeps what it needs.
  PlatformServices platform_;
  std::shared_ptr<SecurityProbe> securityProbe_;
  std::filesystem::path metadataURL_;
  std::shared_ptr<lockcore::AppPasswordStore> passwordStore_;
  lockcore::VaultService service_;
  SettingsWriter* settingsWriter_;  // a child of the model
  std::optional<Continuation<bool>> authenticationContinuation_;
  std::int64_t refreshGeneration_ = 0;
  bool listingFails_ = false;  // the last refresh failed; its failure is logged once
  bool idleHandled_ = false;
  std::set<ProcessKey> attemptedPIDs_;
  bool monitoring_ = false;
  std::uint64_t wakeCount_ = 0;  // tells the sleep handler whether the system woke meanwhile
};

}  // namespace corvina
