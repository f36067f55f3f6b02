/*
 * Manages the registered vault images: importing, creating, unlocking, locking, deleting and
 * opening them, each through the vault service on a worker. The list of attached images is the
 * shared state: refresh reads it, a generation counter lets the listing started last win, and
 * state, mountPoint and holdersOf read from it. Operations that change attachments refuse to start
 * while busy_ is set, set it for their duration and end with a refresh before clearing it. detach
 * locks many vaults with a single listing and, for those that stay attached, looks up what holds
 * their mount points.
 */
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
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace corvina {

using lockcore::ImageInfo;
using lockcore::TextKey;
using lockcore::Vault;
using tessarybase::ImagePath;

namespace {

// The file name without its extension, as an imported vault is named.
std::string imageName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes go first: /a/Work.img/ would have an empty stem, but after stripping gives
  // Work. A lone slash is kept.
  return std::filesystem::path(path).stem().string();
}

bool exists(const std::string& path) noexcept {
  std::error_code error;
  // An error such as a permission failure counts as absent instead of throwing.
  return std::filesystem::exists(path, error);
}

// Takes the vault off the list.
void forget(Preferences& preferences, const Vault& vault) {
  // Removes every record with the vault's id; none found changes nothing.
  std::erase_if(preferences.vaults, [&](const Vault& registered) { return registered.id == vault.id; });
}

// A refusal to work in a folder other users can change says so; anything else is a failure.
TextKey sharedFolderOr(const std::exception_ptr& error, TextKey sharedFolder, TextKey otherwise) {
  try {
    std::rethrow_exception(error);
  } catch (const lockcore::VaultError& vaultError) {
    if (vaultError.code() == lockcore::VaultError::sharedFolder) return sharedFolder;
  } catch (...) {
  }
  return otherwise;
}

// A wrong password and a vault whose image is gone say so; anything else is a failure.
TextKey unlockFailure(const std::exception_ptr& error, const std::string& path) {
  try {
    std::rethrow_exception(error);
  } catch (const lockcore::VaultError& vaultError) {
    if (vaultError.code() == lockcore::VaultError::wrongPassword) return TextKey::incorrectPassword;
  } catch (...) {
  }
  // A wrong password wins; otherwise an image path that no longer exists gives vaultMissing and
  // one that exists gives operationFailed.
  return exists(path) ? TextKey::operationFailed : TextKey::vaultMissing;
}

}  // namespace

// Every listing takes the next generation and resets the staleness flag and tick count, so
// refreshDue waits a full interval again.
std::int64_t AppModel::beginListing() noexcept {
  attachmentsStale_ = false;
  ticksSinceRefresh_ = 0;
  return ++refreshGeneration_;
}

QCoro::Task<> AppModel::refresh() {
  const std::int64_t token = beginListing();
  std::optional<std::vector<lockcore::Attachment>> attachments;
  const auto query = [service = service_] { return service.attachments(); };
  try {
    attachments = co_await onWorker(this, query);
    // listingFails_ makes the recovery message appear only after a stretch of failures.
    if (std::exchange(listingFails_, false)) qCInfo(tessaryVault) << "the attached vaults can be listed again";
  } catch (...) {
    // Once per stretch of failures: every tick would repeat it.
    if (!std::exchange(listingFails_, true)) {
      logFailure(tessaryVault, QStringLiteral("listing the attached vaults"), std::current_exception());
    }
    attachments.reset();  // unknown until a query succeeds again
  }
  // A refresh started later has the say, whichever finishes first.
  if (refreshGeneration_ == token) attachments_.set(std::move(attachments));
}

// Taking a generation makes any refresh begun earlier discard its own result when it finishes.
void AppModel::publishAttachments(std::vector<lockcore::Attachment> attachments) {
  beginListing();  // a refresh still running read the list before this one
  attachments_.set(std::move(attachments));
}

// Unknown while no list is held, unlocked when an attachment matches the image, otherwise locked
// or missing by whether the file exists.
VaultState AppModel::state(const Vault& vault) const {
  if (!attachments()) return VaultState::unknown;
  if (!ImageInfo::matching(ImagePath(vault.path), *attachments()).empty()) return VaultState::unlocked;
  return exists(vault.path) ? VaultState::locked : VaultState::missing;
}

std::optional<std::string> AppModel::mountPoint(const Vault& vault) const {
  if (!attachments()) return std::nullopt;
  // Gives the first mount point of the first matching attachment that has any.
  for (const lockcore::Attachment& attachment : ImageInfo::matching(ImagePath(vault.path), *attachments())) {
    if (!attachment.mountPoints.empty()) return attachment.mountPoints.front().value();
  }
  return std::nullopt;
}

// Paths are compared in the form ImageInfo::canonical gives, so two spellings of one image count
// as a duplicate.
bool AppModel::isRegistered(const QString& imagePath) const {
  const ImagePath canonical = ImageInfo::canonical(ImagePath(imagePath.toStdString()));
  return std::ranges::any_of(preferences().vaults, [&](const Vault& vault) {
    return ImageInfo::canonical(ImagePath(vault.path)) == canonical;
  });
}

bool AppModel::canAddVaults() const noexcept { return !busy() && storageAvailable(); }

QCoro::Task<> AppModel::importVault(QString imagePath) {
  if (!canAddVaults()) co_return;
  const std::string path = imagePath.toStdString();
  if (isRegistered(imagePath)) {
    setAlert(TextKey::duplicate);
    co_return;
  }

  // Each path below clears busy_ before it returns.
  busy_.set(true);
  // The name the image stores, written on the worker and read here once it has finished.
  const auto storedName = std::make_shared<std::optional<std::string>>();
  const auto check = [service = service_, path, storedName] {
    *storedName = service.encryptedVolumeName(ImagePath(path));
  };
  // On false the import stops with importedError and nothing is registered.
  const bool encrypted = co_await succeedsOnWorker(this, tessaryVault, "checking the image", path, check);
  if (!encrypted) {
    setAlert(TextKey::importedError);
    busy_.set(false);
    co_return;
  }
  settings_->updatePreferences([&](Preferences& preferences) {
    // The stored name wins; without one, /x/Work.dmg is named Work.
    preferences.vaults.push_back(Vault::make(storedName->value_or(imageName(path)), path, std::nullopt));
  });
  co_await nested(this, refresh());
  busy_.set(false);
}

QCoro::Task<bool> AppModel::createVault(QString containerPath, QString name, int capacityGB, QString password,
                                        lockcore::PasswordKind kind) {
  if (!canAddVaults()) co_return false;
  const Secret secret = utf8Secret(password);
  password.clear();
  const std::string path = containerPath.toStdString();
  // The name is trimmed of surrounding spaces before it reaches the service and the record.
  const std::string volumeName = name.trimmed().toStdString();

  busy_.set(true);
  const auto create = [service = service_, path, volumeName, capacityGB, secret, kind] {
    service.create(ImagePath(path), volumeName, capacityGB, secretView(secret), kind);
  };
  std::optional<TextKey> failure;
  try {
    co_await onWorker(this, create);
  } catch (...) {
    logFailure(tessaryVault, QStringLiteral("creating %1").arg(containerPath), std::current_exception());
    // Only a shared-folder refusal gets its own message; any other failure becomes
    // operationFailed.
    failure = sharedFolderOr(std::current_exception(), TextKey::createSharedFolder, TextKey::operationFailed);
  }
  const bool created = !failure;
  if (created) {
    // Registered only after creation succeeds; the refresh below runs either way so the list
    // matches the disk.
    settings_->updatePreferences(
        [&](Preferences& preferences) { preferences.vaults.push_back(Vault::make(volumeName, path, kind)); });
  } else {
    setAlert(*failure);
  }
  co_await nested(this, refresh());
  busy_.set(false);
  co_return created;
}

QCoro::Task<bool> AppModel::unlock(Vault vault, QString password) {
  // A busy model gives false without any alert.
  if (busy()) co_return false;
  busy_.set(true);
  const Secret secret = utf8Secret(password);
  password.clear();
  const auto attach = [service = service_, path = ImagePath(vault.path), secret] {
    service.unlock(path, secretView(secret));
  };
  std::optional<TextKey> failure;
  try {
    co_await onWorker(this, attach);
  } catch (...) {
    logFailure(tessaryVault, QStringLiteral("unlocking %1").arg(QString::fromStdString(vault.path)),
               std::current_exception());
    failure = unlockFailure(std::current_exception(), vault.path);
  }
  if (failure) setAlert(*failure);
  co_await nested(this, refresh());
  busy_.set(false);
  co_return !failure;
}

QCoro::Task<bool> AppModel::lock(Vault vault) {
  if (busy()) co_return false;
  busy_.set(true);
  // A single vault goes through detach, the same path lockAll uses.
  std::vector<Vault> vaults{std::move(vault)};
  const bool locked = co_await nested(this, detach(std::move(vaults)));
  busy_.set(false);
  co_return locked;
}

QCoro::Task<bool> AppModel::detach(std::vector<Vault> vaults) {
  // One attachment list for every vault, so the cost follows the open vaults, not the saved
  // ones: a sleep lock has to finish within the system's short delay. The list read after the
  // detaches is the refresh.
  std::vector<ImagePath> paths;
  paths.reserve(vaults.size());
  for (const Vault& vault : vaults) paths.emplace_back(vault.path);
  const auto detachAll = [service = service_, paths] { return service.lockAll(paths); };
  // report.failures holds one entry per vault in the same order; an empty entry means that vault
  // was locked.
  lockcore::LockReport report = co_await onWorker(this, detachAll);
  std::vector<Vault> failed;
  for (std::size_t index = 0; index < vaults.size(); ++index) {
    if (!report.failures[index]) continue;
    logFailure(tessaryVault, QStringLiteral("locking %1").arg(QString::fromStdString(vaults[index].path)),
               report.failures[index]);
    failed.push_back(vaults[index]);
  }
  // A list the service returns after detaching is published as it is; without one, a refresh reads
  // it.
  if (report.remaining) {
    publishAttachments(std::move(*report.remaining));
  } else {
    co_await nested(this, refresh());
  }
  if (failed.empty()) co_return true;
  // Read after the list above, so the mount points are those still attached.
  QList<VaultHolder> holders = co_await nested(this, holdersOf(std::move(failed)));
  setLockFailure(std::move(holders));
  co_return false;
}

// Collects the mount points of every matching attachment, then asks vaultHolders_ on a worker
// which holders use each, skipping duplicates. No list, no holder source or no mount point gives
// an empty list, and so does a failed lookup after it is logged.
QCoro::Task<QList<VaultHolder>> AppModel::holdersOf(std::vector<Vault> vaults) {
  std::vector<tessarybase::MountPoint> mountPoints;
  for (const Vault& vault : vaults) {
    if (!attachments()) break;
    for (const lockcore::Attachment& attachment : ImageInfo::matching(ImagePath(vault.path), *attachments())) {
      mountPoints.insert(mountPoints.end(), attachment.mountPoints.begin(), attachment.mountPoints.end());
    }
  }
  if (!vaultHolders_ || mountPoints.empty()) co_return QList<VaultHolder>();
  const auto find = [holders = vaultHolders_, mountPoints] {
    QList<VaultHolder> found;
    for (const tessarybase::MountPoint& mountPoint : mountPoints) {
      for (const VaultHolder& holder : holders->holdersOf(QString::fromStdString(mountPoint.value()))) {
        if (!found.contains(holder)) found.append(holder);
      }
    }
    return found;
  };
  QList<VaultHolder> found;
  try {
    found = co_await onWorker(this, find);
  } catch (...) {
    logFailure(tessaryPlatform, QStringLiteral("finding what keeps a vault busy"), std::current_exception());
  }
  co_return found;
}

// The record is forgotten only after the lock succeeds; a lock refused while busy or failing
// leaves it registered.
QCoro::Task<> AppModel::remove(Vault vault) {
  const bool locked = co_await nested(this, lock(vault));
  if (!locked) co_return;
  settings_->updatePreferences([&](Preferences& preferences) { forget(preferences, vault); });
}

QCoro::Task<> AppModel::deleteVault(Vault vault) {
  if (busy()) co_return;
  busy_.set(true);
  // Only ever what the tool recognises as an encrypted image, whatever the record says.
  const auto eraseImage = [service = service_, path = ImagePath(vault.path)] {
    lockcore::ImageDeleter(service).erase(path);
  };
  std::optional<TextKey> failure;
  try {
    co_await onWorker(this, eraseImage);
  } catch (...) {
    logFailure(tessaryVault, QStringLiteral("deleting %1").arg(QString::fromStdString(vault.path)),
               std::current_exception());
    failure = sharedFolderOr(std::current_exception(), TextKey::deleteSharedFolder, TextKey::deleteFailed);
  }
  // The record goes only when the image was erased; on failure it stays registered.
  if (!failure) {
    settings_->updatePreferences([&](Preferences& preferences) { forget(preferences, vault); });
  } else {
    setAlert(*failure);
  }
  co_await nested(this, refresh());
  busy_.set(false);
}

// Refreshes first so the mount point is current, then opens the first mount point of the first
// matching attachment. No list or no mount point sets stateFailed; a viewer refusal records the
// folder instead.
QCoro::Task<> AppModel::open(Vault vault) {
  co_await nested(this, refresh());
  if (attachments()) {
    const auto matches = ImageInfo::matching(ImagePath(vault.path), *attachments());
    if (!matches.empty() && !matches.front().mountPoints.empty()) {
      const QString folder = QString::fromStdString(matches.front().mountPoints.front().value());
      const bool opened = co_await bound(this, platform_.fileViewer->openFolder(folder));
      if (!opened) setOpenFailure(folder);
      co_return;
    }
  }
  setAlert(TextKey::stateFailed);
}

void AppModel::reveal(const Vault& vault) { platform_.fileViewer->revealFile(QString::fromStdString(vault.path)); }

QCoro::Task<std::optional<TextKey>> AppModel::changeVaultPassword(Vault vault, CurrentPasswordText current,
                                                                  NewPasswordText replacement,
                                                                  lockcore::PasswordKind kind) {
  // Unlike unlock, a busy model answers with a message key.
  if (busy()) co_return TextKey::busy;
  busy_.set(true);
  const Secret currentSecret = utf8Secret(current.value());
  const Secret newSecret = utf8Secret(replacement.value());
  current = {};
  replacement = {};
  const auto rekey = [service = service_, path = ImagePath(vault.path), currentSecret, newSecret, kind] {
    service.changePassword(path, lockcore::CurrentPassword(secretView(currentSecret)),
                           lockcore::NewPassword(secretView(newSecret)), kind);
  };
  const bool changed = co_await succeedsOnWorker(this, tessaryVault, "changing the password of", vault.path, rekey);
  // A failed change still refreshes and clears busy_ before reporting.
  if (!changed) {
    co_await nested(this, refresh());
    busy_.set(false);
    co_return TextKey::passwordChangeFailed;
  }
  // Saved only while the vault is still registered.
  if (std::ranges::find(preferences().vaults, vault.id, &Vault::id) != preferences().vaults.end()) {
    settings_->updatePreferences([&](Preferences& preferences) {
      std::ranges::find(preferences.vaults, vault.id, &Vault::id)->passwordKind = kind;
    });
  }
  co_await nested(this, refresh());
  busy_.set(false);
  co_return std::nullopt;
}

QCoro::Task<bool> AppModel::lockAll() {
  // Sessions end and restricted applications are asked again before the busy check, so that
  // happens even when the vaults cannot be locked now.
  restriction_->endSessions();
  const QList<RunningApplication> restricted = restriction_->askAgain();
  if (busy()) {
    setAlert(TextKey::busy);
    co_return false;
  }

  busy_.set(true);
  // Every registered vault is passed, attached or not.
  std::vector<Vault> vaults = preferences().vaults;
  const bool allLocked = co_await nested(this, detach(std::move(vaults)));

  bool result = allLocked;
  // Only when applications were asked again does the result also depend on whether any refused to
  // quit.
  if (!restricted.isEmpty()) {
    const bool refused = co_await nested(this, restriction_->refusedToQuit(restricted));
    if (refused) {
      setAlert(TextKey::appRefused);
      result = false;
    }
  }
  busy_.set(false);
  co_return result;
}

}  // namespace corvina
