#pragma once

#include "model/AuthenticationRequest.h"
#include "model/Continuation.h"
#include "model/Published.h"
#include "model/Secret.h"

#include "LockCore/AppPasswordStore.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/TextKey.h"
#include "LockCore/Uuid.h"

#include <QObject>
#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace corvina {

// The app password: whether one is configured and of which kind, setting or changing it, and
// asking for it. One request for it is open at a time; the window answers it with a sheet.
class AppPassword : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool credentialStatusLoaded READ credentialStatusLoaded NOTIFY credentialStatusLoadedChanged)
  Q_PROPERTY(bool isAppUnlocked READ isAppUnlocked NOTIFY isAppUnlockedChanged)

public:
  // file: where the password's record is kept.
  explicit AppPassword(std::filesystem::path file, QObject* parent = nullptr);

  const std::filesystem::path& file() const noexcept { return store_->url(); }
  std::optional<lockcore::PasswordKind> appPasswordKind() const noexcept { return appPasswordKind_.get(); }
  // The status has been read; until then, nothing may ask for the password.
  bool credentialStatusLoaded() const noexcept { return credentialStatusLoaded_.get(); }
  const std::optional<AuthenticationRequest>& authenticationRequest() const noexcept {
    return authenticationRequest_.get();
  }
  // The person has entered the password since launch, or none is configured.
  bool isAppUnlocked() const noexcept { return isAppUnlocked_.get(); }

  QCoro::Task<> refreshPasswordStatus();
  QCoro::Task<std::optional<lockcore::TextKey>> setAppPassword(CurrentPasswordText current, NewPasswordText replacement,
                                                               lockcore::PasswordKind kind);
  static lockcore::TextKey passwordMessage(const std::exception_ptr& error) noexcept;

  // Asks for the password; true once it was given. False at once while another request is
  // open, or when no password can be checked (the alert says why).
  QCoro::Task<bool> authenticate();
  QCoro::Task<std::optional<lockcore::TextKey>> submitAuthentication(lockcore::Uuid id, QString password);
  void finishAuthentication(lockcore::Uuid id, bool success);
  // At launch: asks for the password when one is configured, and unlocks the app when given.
  QCoro::Task<> unlockAtLaunch();
  // The person went away: with a password configured, the window needs it again.
  void lockApp();

signals:
  void appPasswordKindChanged();
  void credentialStatusLoadedChanged();
  void authenticationRequestChanged();
  void isAppUnlockedChanged();
  // The password was set or changed: whatever was opened with the old one ends.
  void replaced();
  void alertRaised(lockcore::TextKey key);

private:
  // The kind of the stored password, read off the main thread; `readable` is false when the
  // file cannot be read or decoded.
  struct StoredPasswordKind {
    bool readable = false;
    std::optional<lockcore::PasswordKind> kind;
  };
  QCoro::Task<StoredPasswordKind> readStoredPasswordKind();
  // Runs an operation of the store on a worker thread: none once it succeeded, else the message
  // for what it threw, which is logged as a failure of the action. The operation holds what it
  // needs by value: it may outlive this.
  QCoro::Task<std::optional<lockcore::TextKey>> onStore(const char* action, const std::function<void()>& operation);

  // Shared, so a call still running on a worker when this goes away keeps it.
  std::shared_ptr<lockcore::AppPasswordStore> store_;
  Published<std::optional<lockcore::PasswordKind>, AppPassword> appPasswordKind_{this,
                                                                                 &AppPassword::appPasswordKindChanged};
  Published<bool, AppPassword> credentialStatusLoaded_{this, &AppPassword::credentialStatusLoadedChanged, false};
  Published<std::optional<AuthenticationRequest>, AppPassword> authenticationRequest_{
      this, &AppPassword::authenticationRequestChanged};
  Published<bool, AppPassword> isAppUnlocked_{this, &AppPassword::isAppUnlockedChanged, false};
  std::optional<Continuation<bool>> authenticationContinuation_;
};

}  // namespace corvina
