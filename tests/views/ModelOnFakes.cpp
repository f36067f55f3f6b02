/*
 * Prepares a real AppModel over the fake platform for view tests: settings, the app password,
 * vault images and desktop entries are written into the temporary folder or the fakes first, then
 * startModel builds the model on the fake services and the settings path. The destructor tears
 * down in a fixed order so nothing is left running for the next test.
 */
#include "ModelOnFakes.h"

#include "LockCore/AppPasswordStore.h"
#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"

namespace corvina {

// Fake holds are released before the model is destroyed, and the event queue is drained only after
// it is gone, so nothing queued for it is left for the next test.
ModelOnFakes::~ModelOnFakes() {
  platform.releaseAll();
  model_.reset();
  fakes::drainEvents();
}

void ModelOnFakes::seed(const Preferences& preferences) const {
  // The settings directory is created first because the atomic write needs its parent to exist.
  lockcore::createPrivateDirectories(settingsPath().parent_path());
  lockcore::writeFileAtomically(settingsPath(), lockcore::encodeJson(toJson(preferences)));
}

void ModelOnFakes::seedAppPassword() const {
  // No password is stored yet, so the current one is empty; the stored "2468" is marked as digits.
  lockcore::AppPasswordStore(settingsPath().parent_path() / "app-password.json")
      .set(lockcore::CurrentPassword(""), lockcore::NewPassword(kAppPassword.toStdString()),
           lockcore::PasswordKind::digits);
}

lockcore::Vault ModelOnFakes::seedVault(Preferences& preferences, const std::string& name) {
  // The fake tool knows the image under a dot-prefixed name with password "1234", which tests
  // enter as the vault's current password.
  const std::string path = folder / ("." + name + ".sparsebundle");
  platform.tool().addImage(path, "1234");
  preferences.vaults.push_back(lockcore::Vault::make(name, path, lockcore::PasswordKind::digits));
  return preferences.vaults.back();
}

RestrictedApp ModelOnFakes::restrictable(const QString& name) {
  // For "Editor" the entry is org.example.Editor.desktop under the folder's applications
  // directory, and the record uses that same identifier as its id.
  const QString identifier = QStringLiteral("org.example.%1.desktop").arg(name);
  const QString path = QString::fromStdString(folder / ("applications/" + identifier.toStdString()));
  platform.catalog().addEntry(ApplicationEntry{
      .path = path, .identifier = identifier, .name = name, .iconName = {}, .executable = QStringLiteral("/bin/sh")});
  return RestrictedApp{.id = identifier, .name = name, .path = path};
}

AppModel& ModelOnFakes::startModel(bool monitoring) {
  model_ = std::make_unique<AppModel>(platform.services(), settingsPath(), monitoring);
  // A non-fatal expectation: if the status never loads, the test goes on with the model it has.
  EXPECT_TRUE(fakes::spinUntil([this] { return model_->appPassword().credentialStatusLoaded(); }));
  return *model_;
}

}  // namespace corvina
