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

// A real model on fakes, its settings in a temporary folder.
class ModelOnFakes : public ::testing::Test {
protected:
  static inline const QString kAppPassword = QStringLiteral("2468");

  ~ModelOnFakes() override;

  // Written before the model starts, so it loads them.
  void seed(const Preferences& preferences) const;
  void seedAppPassword() const;
  // An encrypted image known to the fake tool, added to the preferences as a vault.
  lockcore::Vault seedVault(Preferences& preferences, const std::string& name);
  // A desktop entry the catalog can read, and the record that restricts it.
  RestrictedApp restrictable(const QString& name);

  // Waits until the app-password status is known.
  AppModel& startModel(bool monitoring = false);

  std::filesystem::path settingsPath() const { return folder.path() / "Corvina" / "settings.json"; }

  fakes::FakePlatform platform;
  tessary::test::TemporaryFolder folder;
  std::unique_ptr<AppModel> model_;
};

}  // namespace corvina
