#include "model/AppModel.h"

#include "model/LifetimeBound.h"
#include "model/Secret.h"
#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/ImageDeleter.h"
#include "LockCore/ImageInfo.h"
#include "LockCore/VaultError.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace corvina {

using lockcore::ImageInfo;
using lockcore::TextKey;
using lockcore::Vault;
using namespace std::chrono_literals;

namespace {

// The file name without its extension, as an imported vault is named.
std::string imageName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return std::filesystem::path(path).stem().string();
}

bool exists(const std::string& path) noexcept {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// A refusal to delete from a folder other users can change says so; anything else is a failure.
TextKey deletionFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const lockcore::VaultError& vaultError) {
    if (vaultError.code() == lockcore::VaultError::sharedFolder) return TextKey::deleteSharedFolder;
  } catch (...) {
  }
  return TextKey::deleteFailed;
}

}  // namespace

QCoro::Task<> AppModel::refresh() {
  const std::int64_t token = ++refreshGeneration_;
  std::optional<std::vector<lockcore::Attachment>> attachments;
  const auto query = [service = service_] { return service.attachments(); };
  try {
    attachments = co_await onWorker(this, query);
    if (std::exchange(listingFails_, false)) qCInfo(tessaryVault) << "the attached vaults can be listed again";
  } catch (...) {
    // Once per stretch of failures: every tick would repeat it.
    if (!std::exchange(listingFails_, true)) {
      logFailure(tessaryVault, QStringLiteral("listing the attached vaults"), std::current_exception());
    }
    attachments.reset();  // unknown until a query succeeds again
  }
  // A refresh started later has the say, whichever finishes first.
  if (refreshGeneration_ == token) setAttachments(std::move(attachments));
}

VaultState AppModel::state(const Vault& vault) const {
  if (!attachments_) return VaultState::unknown;
  if (!ImageInfo::matching(vault.path, *attachments_).empty()) return VaultState::unlocked;
  return exists(vault.path) ? VaultState::locked : VaultState::missing;
}

QCoro::Task<> AppModel::importVault(QString imagePath) {
  if (busy_ || !storageAvailable_) co_return;
  const std::string path = imagePath.toStdString();
  const std::string canonical = ImageInfo::canonical(path);
  const bool duplicate = std::ranges::any_of(
      preferences_.vaults, [&](const Vault& vault) { return ImageInfo::canonical(vault.path) == canonical; });
  if (duplicate) {
    setAlert(TextKey::duplicate);
    co_return;
  }

  setBusy(true);
  const auto check = [service = service_, path] { service.checkEncryption(path); };
  const bool encrypted = co_await succeedsOnWorker(this, tessaryVault, "checking the image", path, check);
  if (!encrypted) {
    setAlert(TextKey::importedError);
    setBusy(false);
    co_return;
  }
  Preferences changed = preferences_;
  changed.vaults.push_back(Vault::make(imageName(path), path, std::nullopt));
  setPreferences(std::move(changed));
  save();
  co_await refresh();
  setBusy(false);
}

QCoro::Task<bool> AppModel::createVault(QString containerPath, QString name, int capacityGB, QString password,
                                        lockcore::PasswordKind kind) {
  if (busy_ || !storageAvailable_) co_return false;
  const Secret secret = utf8Secret(password);
  password.clear();
  const std::string path = containerPath.toStdString();
  const std::string volumeName = name.trimmed().toStdString();

  setBusy(true);
  const auto create = [service = service_, path, volumeName, capacityGB, secret, kind] {
    service.create(path, volumeName, capacityGB, secretView(secret), kind);
  };
  const bool created = co_await succeedsOnWorker(this, tessaryVault, "creating", path, create);
  if (created) {
    Preferences changed = preferences_;
    changed.vaults.push_back(Vault::make(volumeName, path, kind));
    setPreferences(std::move(changed));
    save();
  } else {
    setAlert(TextKey::operationFailed);
  }
  co_await refresh();
  setBusy(false);
  co_return created;
}

QCoro::Task<bool> AppModel::unlock(Vault vault, QString password) {
  if (busy_) co_return false;
  setBusy(true);
  const Secret secret = utf8Secret(password);
  password.clear();
  const auto attach = [service = service_, path = vault.path, secret] {
    service.unlock(path, secretView(secret));
  };
  const bool unlocked = co_await succeedsOnWorker(this, tessaryVault, "unlocking", vault.path, attach);
  if (!unlocked) setAlert(TextKey::operationFailed);
  co_await refresh();
  setBusy(false);
  co_return unlocked;
}

QCoro::Task<bool> AppModel::lock(Vault vault) {
  if (busy_) co_return false;
  setBusy(true);
  const auto detach = [service = service_, path = vault.path] { service.lock(path); };
  const bool locked = co_await succeedsOnWorker(this, tessaryVault, "locking", vault.path, detach);
  if (!locked) setAlert(TextKey::lockFailed);
  co_await refresh();
  setBusy(false);
  co_return locked;
}

QCoro::Task<> AppModel::remove(Vault vault) {
  const bool locked = co_await lock(vault);
  if (!locked) co_return;
  Preferences changed = preferences_;
  std::erase_if(changed.vaults, [&](const Vault& registered) { return registered.id == vault.id; });
  setPreferences(std::move(changed));
  save();
}

QCoro::Task<> AppModel::deleteVault(Vault vault) {
  if (busy_) co_return;
  setBusy(true);
  // Only ever what the tool recognises as an encrypted image, whatever the record says.
  const auto eraseImage = [service = service_, path = vault.path] { lockcore::ImageDeleter(service).erase(path); };
  std::optional<TextKey> failure;
  try {
    co_await onWorker(this, eraseImage);
  } catch (...) {
    logFailure(tessaryVault, QStringLiteral("deleting %1").arg(QString::fromStdString(vault.path)),
               std::current_exception());
    failure = deletionFailure(std::current_exception());
  }
  if (!failure) {
    Preferences changed = preferences_;
    std::erase_if(changed.vaults, [&](const Vault& registered) { return registered.id == vault.id; });
    setPreferences(std::move(changed));
    save();
  } else {
    setAlert(*failure);
  }
  co_await refresh();
  setBusy(false);
}

QCoro::Task<> AppModel::open(Vault vault) {
  co_await refresh();
  if (attachments_) {
    const auto matches = ImageInfo::matching(vault.path, *attachments_);
    if (!matches.empty() && !matches.front().mountPoints.empty()) {
      platform_.fileViewer->openFolder(QString::fromStdString(matches.front().mountPoints.front()));
      co_return;
    }
  }
  setAlert(TextKey::stateFailed);
}

void AppModel::reveal(const Vault& vault) {
  platform_.fileViewer->revealFile(QString::fromStdString(vault.path));
}

QCoro::Task<std::optional<TextKey>> AppModel::changeVaultPassword(Vault vault, QString current,
                                                                  QString newPassword,
                                                                  lockcore::PasswordKind kind) {
  if (busy_) co_return TextKey::busy;
  setBusy(true);
  const Secret currentSecret = utf8Secret(current);
  const Secret newSecret = utf8Secret(newPassword);
  current.clear();
  newPassword.clear();
  const auto rekey = [service = service_, path = vault.path, currentSecret, newSecret, kind] {
    service.changePassword(path, secretView(currentSecret), secretView(newSecret), kind);
  };
  const bool changed =
      co_await succeedsOnWorker(this, tessaryVault, "changing the password of", vault.path, rekey);
  if (!changed) {
    co_await refresh();
    setBusy(false);
    co_return TextKey::passwordChangeFailed;
  }
  Preferences updated = preferences_;
  const auto found = std::ranges::find(updated.vaults, vault.id, &Vault::id);
  if (found != updated.vaults.end()) {
    found->passwordKind = kind;
    setPreferences(std::move(updated));
    save();
  }
  co_await refresh();
  setBusy(false);
  co_return std::nullopt;
}

QCoro::Task<bool> AppModel::lockAll() {
  setSessions({});
  QList<RunningApplication> restricted;
  for (const RunningApplication& application : platform_.workspace->runningApplications()) {
    if (application.bundleIdentifier && isRestricted(*application.bundleIdentifier)) {
      restricted.append(application);
    }
  }
  enforceAgain(restricted);
  if (busy_) {
    setAlert(TextKey::busy);
    co_return false;
  }

  setBusy(true);
  bool allLocked = true;
  const std::vector<Vault> vaults = preferences_.vaults;
  for (const Vault& vault : vaults) {
    const auto detach = [service = service_, path = vault.path] { service.lock(path); };
    const bool locked = co_await succeedsOnWorker(this, tessaryVault, "locking", vault.path, detach);
    if (!locked) {
      setAlert(TextKey::lockFailed);
      allLocked = false;
    }
  }
  co_await refresh();

  bool result = allLocked;
  if (!restricted.isEmpty()) {
    co_await pause(1600ms);
    const bool refused = std::ranges::any_of(restricted, [this](const RunningApplication& application) {
      return !platform_.workspace->isTerminated(application);
    });
    if (refused) {
      setAlert(TextKey::appRefused);
      result = false;
    }
  }
  setBusy(false);
  co_return result;
}

QCoro::Task<> AppModel::pause(std::chrono::milliseconds interval) {
  try {
    co_await bound(this, platform_.timers->sleep(interval));
  } catch (...) {
    // A cancelled wait is over as well.
    qCDebug(tessaryLifecycle).noquote() << "a wait was cut short:" << failureText(std::current_exception());
  }
}

}  // namespace corvina
