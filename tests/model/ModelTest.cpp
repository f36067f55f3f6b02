/*
 * Implements the shared fixture that runs a model on fakes with its files in a temporary folder.
 * start builds the model and waits for its start-up read of the app-password status. The seed
 * helpers write the settings and app-password files that a later start loads, and seedVault and
 * restrictable register the same image or app with the fakes and with the preferences. The
 * authentication helpers wait for the model's pending request and answer it by its id.
 */
#include "ModelTest.h"

#include "LockCore/AppPasswordStore.h"
#include "LockCore/AtomicFile.h"

#include <fstream>
#include <sstream>

namespace corvina {

// Holds are released first, so that gated tool runs can end. A settings write under way is then
// waited for, and the model is destroyed before the temporary folder member is, since members are
// destroyed after this body.
ModelTest::~ModelTest() {
  platform.releaseAll();
  if (model_) {
    // A write still under way would recreate the folder after it has been removed.
    const fakes::Running flushing(model_->flushSettings());
    fakes::spinUntil([&] { return flushing.done(); });
  }
  model_.reset();
  fakes::drainEvents();
}

// The model reads settings from the temporary folder. Monitoring stays off unless asked for, so
// timers and watchers act only when a test fires them.
AppModel& ModelTest::start(bool monitoring) {
  model_ = std::make_unique<AppModel>(platform.services(), settingsPath(), monitoring);
  awaitStatusRead(*model_);
  return *model_;
}

// Done once the status is loaded, or once loading failed with credentialUnavailable, as with an
// app-password symlink that leads nowhere.
void ModelTest::awaitStatusRead(const AppModel& model) {
  EXPECT_TRUE(fakes::spinUntil([&model] {
    return model.appPassword().credentialStatusLoaded() || model.alert() == lockcore::TextKey::credentialUnavailable;
  }));
}

// The preferences are turned into JSON and written through seedRaw.
void ModelTest::seed(const Preferences& preferences) const { seedRaw(lockcore::encodeJson(toJson(preferences))); }

// The settings folder is created private before the file is written in one atomic step.
void ModelTest::seedRaw(const std::string& content) const {
  lockcore::createPrivateDirectories(settingsPath().parent_path());
  lockcore::writeFileAtomically(settingsPath(), content);
}

// No app password exists yet, so the current password given is empty and the new one is
// kAppPassword, of kind digits.
void ModelTest::seedAppPassword() const {
  lockcore::AppPasswordStore(appPasswordPath())
      .set(lockcore::CurrentPassword(""), lockcore::NewPassword(kAppPassword.toStdString()),
           lockcore::PasswordKind::digits);
}

// The image path is the folder plus "." + name + ".sparsebundle", for example .Docs.sparsebundle.
// The fake tool learns it as encrypted with the given password, and the returned vault is the copy
// kept in the preferences.
lockcore::Vault ModelTest::seedVault(Preferences& preferences, const std::string& name, const std::string& password) {
  const std::string path = folder / ("." + name + ".sparsebundle");
  platform.tool().addImage(path, password);
  preferences.vaults.push_back(lockcore::Vault::make(name, path, lockcore::PasswordKind::digits));
  return preferences.vaults.back();
}

// For "Editor" the identifier is org.example.Editor.desktop, at
// applications/org.example.Editor.desktop. The catalog entry and the returned record share that
// identifier and path.
RestrictedApp ModelTest::restrictable(const QString& name) {
  const QString identifier = QStringLiteral("org.example.%1.desktop").arg(name);
  const QString path = QString::fromStdString(folder / ("applications/" + identifier.toStdString()));
  platform.catalog().addEntry(ApplicationEntry{
      .path = path, .identifier = identifier, .name = name, .iconName = {}, .executable = QStringLiteral("/bin/sh")});
  return RestrictedApp{.id = identifier, .name = name, .path = path};
}

// Waits for the model to ask, then submits the password under the request's id. The result is
// nullopt on success, or the failure's text key.
std::optional<lockcore::TextKey> ModelTest::answerAuthentication(const QString& password) {
  EXPECT_TRUE(fakes::spinUntil([this] { return model_->appPassword().authenticationRequest().has_value(); }));
  return fakes::finish(
      model_->appPassword().submitAuthentication(model_->appPassword().authenticationRequest()->id, password));
}

// Ends the pending request as declined (false), so the operation that asked fails without a
// password.
void ModelTest::cancelAuthentication() {
  EXPECT_TRUE(fakes::spinUntil([this] { return model_->appPassword().authenticationRequest().has_value(); }));
  model_->appPassword().finishAuthentication(model_->appPassword().authenticationRequest()->id, false);
}

// Reads the whole file; a missing file gives an empty string.
std::string ModelTest::fileContent(const std::filesystem::path& file) const {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

}  // namespace corvina
