/*
 * Keeps the app password in a store reached through a shared pointer, and sends every read, set
 * and check of it through onWorker. The results feed three observable values: appPasswordKind_,
 * credentialStatusLoaded_ and isAppUnlocked_. Authentication comes in two steps. authenticate
 * publishes a request with a fresh id and suspends on authenticationContinuation_, and a later
 * submitAuthentication or finishAuthentication carrying that id resumes it. Store failures are
 * logged and mapped to a TextKey by passwordMessage, and unlockAtLaunch waits until
 * refreshPasswordStatus has loaded the status.
 */
#include "model/AppPassword.h"

#include "model/LifetimeBound.h"
#include "model/Secret.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/PasswordError.h"

#include <functional>
#include <utility>

namespace corvina {

using lockcore::PasswordError;
using lockcore::TextKey;

AppPassword::AppPassword(std::filesystem::path file, QObject* parent)
    : QObject(parent), store_(std::make_shared<lockcore::AppPasswordStore>(std::move(file))) {}

QCoro::Task<AppPassword::StoredPasswordKind> AppPassword::readStoredPasswordKind() {
  StoredPasswordKind stored;
  // Capturing a copy of the shared pointer keeps the store alive for the worker, even if this
  // object goes away during the call.
  const auto readKind = [store = store_] { return store->kind(); };
  try {
    stored.kind = co_await onWorker(this, readKind);
    // This line is reached only if the read did not throw. `kind` may still be empty, which means
    // no password is set, not that reading failed.
    stored.readable = true;
  } catch (...) {
    // Unreadable or undecodable: `readable` stays false.
    logFailure(tessarySettings, QStringLiteral("reading the app password's kind"), std::current_exception());
  }
  co_return stored;
}

QCoro::Task<> AppPassword::refreshPasswordStatus() {
  // If the store is unreadable, the status is marked not loaded and appPasswordKind_ keeps its old
  // value. unlockAtLaunch then goes on waiting.
  const StoredPasswordKind stored = co_await nested(this, readStoredPasswordKind());
  if (!stored.readable) {
    credentialStatusLoaded_.set(false);
    emit alertRaised(TextKey::credentialUnavailable);
    co_return;
  }
  appPasswordKind_.set(stored.kind);
  credentialStatusLoaded_.set(true);
}

QCoro::Task<std::optional<TextKey>> AppPassword::setAppPassword(CurrentPasswordText current,
                                                                NewPasswordText replacement,
                                                                lockcore::PasswordKind kind) {
  // The texts are copied into Secrets and the parameters reset, so the worker lambda holds only
  // the Secret handles.
  const Secret currentSecret = utf8Secret(current.value());
  const Secret newSecret = utf8Secret(replacement.value());
  current = {};
  replacement = {};
  const std::function<void()> setPassword = [store = store_, currentSecret, newSecret, kind] {
    store->set(lockcore::CurrentPassword(secretView(currentSecret)), lockcore::NewPassword(secretView(newSecret)),
               kind);
  };
  // On success, local state is brought into line with what the store now holds.
  const std::optional<TextKey> failure = co_await nested(this, onStore("setting the app password", setPassword));
  if (failure) co_return failure;

  appPasswordKind_.set(kind);
  credentialStatusLoaded_.set(true);
  // A successful set also counts as unlocking, and `replaced` makes AppRestriction end all
  // sessions.
  isAppUnlocked_.set(true);
  emit replaced();
  co_return std::nullopt;
}

// Returns nullopt when the operation completes. Otherwise it logs the failure under `action` and
// returns the message chosen by passwordMessage.
QCoro::Task<std::optional<TextKey>> AppPassword::onStore(const char* action, const std::function<void()>& operation) {
  std::exception_ptr failure;
  try {
    co_await onWorker(this, operation);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return std::nullopt;
  logFailure(tessarySettings, QString::fromUtf8(action), failure);
  co_return passwordMessage(failure);
}

// A null pointer, any exception that is not a PasswordError, and any code not listed in the switch
// all end in credentialUnavailable. For example, a PasswordError with code `incorrect` gives
// incorrectPassword.
TextKey AppPassword::passwordMessage(const std::exception_ptr& error) noexcept {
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

QCoro::Task<bool> AppPassword::authenticate() {
  // A second caller gets false at once instead of being queued behind the pending request.
  if (authenticationContinuation_) co_return false;  // one request at a time
  const StoredPasswordKind stored = co_await nested(this, readStoredPasswordKind());
  if (!stored.readable) {
    emit alertRaised(TextKey::credentialUnavailable);
    co_return false;
  }
  if (!stored.kind) {
    emit alertRaised(TextKey::setAppPasswordFirst);
    co_return false;
  }
  // This is checked again because the read above suspended, and another authenticate may have
  // published its request meanwhile.
  if (authenticationContinuation_) co_return false;  // another request started while we read

  std::optional<AuthenticationRequest> request;
  try {
    // Generating the id can throw. In that case nothing is published and the caller gets false.
    request = AuthenticationRequest{.id = lockcore::Uuid::random()};
  } catch (...) {
    logFailure(tessaryApps, QStringLiteral("making an authentication request"), std::current_exception());
    emit alertRaised(TextKey::credentialUnavailable);
    co_return false;
  }
  // authenticationRequest_ is what submitAuthentication and finishAuthentication compare ids
  // against.
  const auto publish = [this, &request] { authenticationRequest_.set(request); };
  // `answer` is the bool that finishAuthentication passes to resume.
  const bool answer = co_await suspendInto(authenticationContinuation_, publish);
  co_return answer;
}

QCoro::Task<std::optional<TextKey>> AppPassword::submitAuthentication(lockcore::Uuid id, QString password) {
  // A stale or mismatched id gets authFailed without touching the store.
  if (!authenticationRequest() || authenticationRequest()->id != id) co_return TextKey::authFailed;
  const Secret secret = utf8Secret(password);
  password.clear();
  const std::function<void()> verify = [store = store_, secret] { store->verify(secretView(secret)); };
  const std::optional<TextKey> failure = co_await nested(this, onStore("checking the app password", verify));
  // On failure the request stays open, so the user can try another password under the same id.
  if (failure) co_return failure;
  finishAuthentication(id, true);
  co_return std::nullopt;
}

void AppPassword::finishAuthentication(lockcore::Uuid id, bool success) {
  if (!authenticationRequest() || authenticationRequest()->id != id) return;  // late or repeated
  // The continuation and the request are both cleared before resuming. Code run by the resumed
  // authenticate can therefore start a new request.
  std::optional<Continuation<bool>> continuation = std::exchange(authenticationContinuation_, std::nullopt);
  authenticationRequest_.set(std::nullopt);
  if (continuation) std::move(*continuation).resume(this, success);
}

QCoro::Task<> AppPassword::unlockAtLaunch() {
  // This loops because the change signal also fires when the value turns false.
  while (!credentialStatusLoaded()) {
    co_await nextSignal(this, &AppPassword::credentialStatusLoadedChanged);
  }
  // With no password configured, the app is unlocked without asking.
  if (!appPasswordKind()) {
    isAppUnlocked_.set(true);
    co_return;
  }
  const bool unlocked = co_await nested(this, authenticate());
  isAppUnlocked_.set(unlocked);
}

void AppPassword::lockApp() {
  // Without a known password kind the app stays unlocked, since nothing could unlock it again.
  if (appPasswordKind()) isAppUnlocked_.set(false);
}

}  // namespace corvina
