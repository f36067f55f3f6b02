/*
 * Reads, sets and explains the app password through the password store, running each store call on
 * a worker with onWorker so the main thread is not blocked while it waits. readStoredPasswordKind
 * turns any failure into a result marked unreadable, and refreshPasswordStatus and setAppPassword
 * publish the kind and the loaded flag from what the store gives. A failure becomes a TextKey
 * through passwordMessage.
 */
#include "model/AppModel.h"

#include "model/LifetimeBound.h"
#include "model/Secret.h"
#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/PasswordError.h"

namespace corvina {

using lockcore::PasswordError;
using lockcore::TextKey;

QCoro::Task<AppModel::StoredPasswordKind> AppModel::readStoredPasswordKind() {
  StoredPasswordKind stored;
  // The lambda captures its own copy of the store handle rather than this, because it runs on the
  // worker.
  const auto readKind = [store = passwordStore_] { return store->kind(); };
  try {
    stored.kind = co_await onWorker(this, readKind);
    stored.readable = true;
  } catch (...) {
    // Unreadable or undecodable: `readable` stays false.
    logFailure(tessarySettings, QStringLiteral("reading the app password's kind"), std::current_exception());
  }
  co_return stored;
}

QCoro::Task<> AppModel::refreshPasswordStatus() {
  const StoredPasswordKind stored = co_await readStoredPasswordKind();
  // The loaded flag stays false here, so unlockAtLaunch keeps waiting for a later successful read.
  if (!stored.readable) {
    setCredentialStatusLoaded(false);
    setAlert(TextKey::credentialUnavailable);
    co_return;
  }
  setAppPasswordKind(stored.kind);
  setCredentialStatusLoaded(true);
}

QCoro::Task<std::optional<TextKey>> AppModel::setAppPassword(QString current, QString newPassword,
                                                             lockcore::PasswordKind kind) {
  const Secret currentSecret = utf8Secret(current);
  const Secret newSecret = utf8Secret(newPassword);
  // The plain texts are cleared as soon as the secrets are made from them.
  current.clear();
  newPassword.clear();
  std::exception_ptr failure;
  const auto setPassword = [store = passwordStore_, currentSecret, newSecret, kind] {
    store->set(secretView(currentSecret), secretView(newSecret), kind);
  };
  try {
    co_await onWorker(this, setPassword);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logFailure(tessarySettings, QStringLiteral("setting the app password"), failure);
    co_return passwordMessage(failure);
  }

  setAppPasswordKind(kind);
  setCredentialStatusLoaded(true);
  setIsAppUnlocked(true);
  // Every session ends with the old password, and what ran under one is asked to quit.
  setSessions({});
  enforceAgain(platform_.workspace->runningApplications());
  co_return std::nullopt;
}

// A null pointer, an exception other than PasswordError, or a code the switch does not list all
// give credentialUnavailable.
TextKey AppModel::passwordMessage(const std::exception_ptr& error) noexcept {
  if (!error) return TextKey::credentialUnavailable;
  try {
    std::rethrow_exception(error);
  } catch (const PasswordError& passwordError) {
    switch (passwordError.code()) {
    case PasswordError::invalidFormat: return TextKey::passwordFormatHelp;
    case PasswordError::incorrect: return TextKey::incorrectPassword;
    case PasswordError::notConfigured: return TextKey::setAppPasswordFirst;
    case PasswordError::unavailable: return TextKey::credentialUnavailable;
    case PasswordError::retryLater: return TextKey::passwordRetryLater;
    }
  } catch (...) {
  }
  return TextKey::credentialUnavailable;
}

}  // namespace corvina
