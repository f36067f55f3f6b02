#pragma once

#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"
#include "fixtures/TemporaryFolder.h"

#include "model/AppModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace corvina {

// A model on fakes, its settings in a temporary folder. Monitoring is off unless asked for, so
// a test drives ticks and notifications itself.
class ModelTest : public ::testing::Test {
protected:
  static inline const QString kAppPassword = QStringLiteral("2468");

  ~ModelTest() override;

  AppModel& start(bool monitoring = false);
  // The start-up read of the app password's status is part of every start; a test that makes
  // its own model waits for it so that its alert cannot land over the one under test.
  static void awaitStatusRead(const AppModel& model);

  std::filesystem::path settingsPath() const { return folder.path() / "Corvina" / "settings.json"; }
  std::filesystem::path appPasswordPath() const { return folder.path() / "Corvina" / "app-password.json"; }
  // Written before start() so the model loads it.
  void seed(const Preferences& preferences) const;
  void seedRaw(const std::string& content) const;
  // Sets the app password through its own store, before start().
  void seedAppPassword() const;

  // An encrypted image known to the fake tool, registered as a vault.
  lockcore::Vault seedVault(Preferences& preferences, const std::string& name, const std::string& password = "1234");
  // A desktop entry the catalog can read, and the record that restricts it.
  RestrictedApp restrictable(const QString& name);

  // Waits for the authentication sheet and answers it with the password.
  std::optional<lockcore::TextKey> answerAuthentication(const QString& password);
  void cancelAuthentication();

  std::string fileContent(const std::filesystem::path& file) const;

  fakes::FakePlatform platform;
  tessary::test::TemporaryFolder folder;
  std::unique_ptr<AppModel> model_;
};

}  // namespace corvina
