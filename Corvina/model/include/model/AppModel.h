#pragma once

#include "model/AppPassword.h"
#include "model/AppRestriction.h"
#include "model/Preferences.h"
#include "model/Published.h"
#include "model/Secret.h"
#include "model/SettingsStore.h"
#include "model/VaultState.h"

#include "platform/PlatformServices.h"

#include "LockCore/Attachment.h"
#include "LockCore/Language.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/TextKey.h"
#include "LockCore/Vault.h"
#include "LockCore/VaultService.h"

#include <QList>
#include <QObject>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvina {

// The one model behind the window and the tray: all state they show and every operation a
// person can start. The restricted applications and the app password are collaborators it owns
// and exposes. Lives on the main thread; asynchronous operations are coroutines that resume
// there, and blocking work runs on worker threads. Every change of a published field is
// announced by its signal as soon as it is made.
class AppModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool checkingSecurity READ checkingSecurity NOTIFY checkingSecurityChanged)
  Q_PROPERTY(bool storageAvailable READ storageAvailable NOTIFY storageAvailableChanged)

public:
  // storageURL: the settings file; absent means $XDG_DATA_HOME/Corvina/settings.json.
  AppModel(PlatformServices platform, std::optional<std::filesystem::path> storageURL, bool startMonitoring,
           QObject* parent = nullptr);
  ~AppModel() override;

  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // --- Collaborators -----------------------------------------------------------------------
  AppRestriction& restriction() noexcept { return *restriction_; }
  const AppRestriction& restriction() const noexcept { return *restriction_; }
  AppPassword& appPassword() noexcept { return *password_; }
  const AppPassword& appPassword() const noexcept { return *password_; }

  // --- Published state -------------------------------------------------------------------
  const Preferences& preferences() const noexcept { return settings_->preferences(); }
  const std::optional<std::vector<lockcore::Attachment>>& attachments() const noexcept { return attachments_.get(); }
  bool busy() const noexcept { return busy_.get(); }
  std::optional<lockcore::TextKey> alert() const noexcept { return alert_.get(); }
  // With a lockFailed alert: the processes found keeping the vaults busy (may be empty).
  const QList<VaultHolder>& alertHolders() const noexcept { return alertHolders_.get(); }
  // With a noFileManager alert: the folder that no file manager opened.
  const QString& alertFolder() const noexcept { return alertFolder_.get(); }
  const std::map<lockcore::TextKey, lockcore::TextKey>& security() const noexcept { return security_.get(); }
  bool checkingSecurity() const noexcept { return checkingSecurity_.get(); }
  bool storageAvailable() const noexcept { return settings_->available(); }

  // The stored language, or the system's preferred one when the setting names none.
  lockcore::Language currentLanguage() const;
  const std::filesystem::path& metadataURL() const noexcept { return settings_->file(); }

  // --- What the window may write -----------------------------------------------------------
  void clearAlert();
  void setAlert(lockcore::TextKey key);
  // The alert lockFailed, naming what keeps the vaults busy.
  void setLockFailure(QList<VaultHolder> holders);
  // The alert noFileManager, showing the folder that did not open.
  void setOpenFailure(QString folder);
  // Each stores its own field of the preferences, then saves.
  void setLanguage(const QString& language);
  void setIdleMinutes(int minutes);
  void setLockOnSleep(bool lockOnSleep);
  void setLockOnScreenLock(bool lockOnScreenLock);
  // Arranges or cancels the start at login, then stores the choice; when that fails the stored
  // choice stays as it was and the alert says so. Quick changes end with the last one applied.
  QCoro::Task<> setStartAtLogin(bool startAtLogin);
  // Writes the preferences atomically; failures set the alert to metadataFailed. The file is
  // written off the main thread, so a failure is reported once that write has ended.
  void save();
  // Resumes once every save asked for so far has ended.
  QCoro::Task<> flushSettings();

  // --- Vaults ------------------------------------------------------------------------------
  QCoro::Task<> refresh();
  VaultState state(const lockcore::Vault& vault) const;
  // Where the vault's files are while it is unlocked, from the last attachment list.
  std::optional<std::string> mountPoint(const lockcore::Vault& vault) const;
  // Whether a vault's image is the one at the path (through links and relative parts).
  bool isRegistered(const QString& imagePath) const;
  // A vault can be created or imported: no vault operation runs and the settings can be saved.
  bool canAddVaults() const noexcept;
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
  QCoro::Task<std::optional<lockcore::TextKey>> changeVaultPassword(lockcore::Vault vault, CurrentPasswordText current,
                                                                    NewPasswordText replacement,
                                                                    lockcore::PasswordKind kind);
  QCoro::Task<bool> lockAll();
  // The person went away (idle, sleep, the screen locked): with an app password set the window
  // needs it again, then everything is locked; absenceLockFailed() tells when that failed.
  QCoro::Task<bool> lockForAbsence();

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
  void securityChanged();
  void checkingSecurityChanged();
  void storageAvailableChanged();
  // A lock for absence left something open; the alert says what.
  void absenceLockFailed();

private:
  // The implementation lives in several files by concern: AppModel.cpp (state, start-up,
  // settings), AppModelVaults.cpp, AppModelMonitoring.cpp and AppModelSecurity.cpp.

  // Start-up.
  void removeLeftoverTemporaries() const;
  void installMonitoring();

  // Locks the vaults with one listing before and one after, which is also the refresh; each
  // failure is logged and alerted. True when all are locked.
  QCoro::Task<bool> detach(std::vector<lockcore::Vault> vaults);
  // Starts a listing of the attached vaults: the newest one started has the say.
  std::int64_t beginListing() noexcept;
  // A list the model read itself, as a refresh would publish it.
  void publishAttachments(std::vector<lockcore::Attachment> attachments);
  // Vaults.
  // The processes keeping the vaults' folders busy, each once, found off the main thread from
  // the last attachment list; none when it is unknown.
  QCoro::Task<QList<VaultHolder>> holdersOf(std::vector<lockcore::Vault> vaults);

  // Monitoring.
  QCoro::Task<> sweep();
  QCoro::Task<> tick();
  bool refreshDue() const noexcept;
  QCoro::Task<> followMountTable();
  QCoro::Task<> handleWillSleep();
  QCoro::Task<> handleDidWake();
  QCoro::Task<> handleScreenLock();

  // Published fields.
  Published<std::optional<std::vector<lockcore::Attachment>>, AppModel> attachments_{this,
                                                                                     &AppModel::attachmentsChanged};
  Published<bool, AppModel> busy_{this, &AppModel::busyChanged, false};
  Published<std::optional<lockcore::TextKey>, AppModel> alert_{this, &AppModel::alertChanged};
  Published<QList<VaultHolder>, AppModel> alertHolders_{this, &AppModel::alertChanged};
  Published<QString, AppModel> alertFolder_{this, &AppModel::alertChanged};
  Published<std::map<lockcore::TextKey, lockcore::TextKey>, AppModel> security_{this, &AppModel::securityChanged};
  Published<bool, AppModel> checkingSecurity_{this, &AppModel::checkingSecurityChanged, false};

  // Working state. What worker threads use is shared, so a call still running when the model
  // goes away keeps what it needs. The collaborators go before the platform they use.
  PlatformServices platform_;
  std::shared_ptr<SecurityProbe> securityProbe_;
  std::shared_ptr<LoginStart> loginStart_;
  std::shared_ptr<VaultHolders> vaultHolders_;
  lockcore::VaultService service_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<AppPassword> password_;
  std::unique_ptr<AppRestriction> restriction_;
  std::int64_t refreshGeneration_ = 0;
  bool listingFails_ = false;      // the last refresh failed; its failure is logged once
  bool attachmentsStale_ = false;  // the mount table changed or an operation ended since the last listing
  int ticksSinceRefresh_ = 0;
  bool followingMounts_ = false;
  bool mountsChangedAgain_ = false;
  bool idleHandled_ = false;
  bool monitoring_ = false;
  std::uint64_t wakeCount_ = 0;     // tells the sleep handler whether the system woke meanwhile
  bool screenLockPending_ = false;  // the screen locked and its lock-all has not started yet
  std::optional<bool> loginStartWanted_;
  bool applyingLoginStart_ = false;
};

}  // namespace corvina
