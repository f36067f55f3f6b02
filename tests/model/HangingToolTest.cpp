// The model on the real runner and a disk-image tool that never finishes some of its runs.

#include "ModelTest.h"

#include "LockCore/SystemCommandRunner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace corvina {
namespace {

using lockcore::PasswordKind;
using lockcore::TextKey;
using lockcore::Vault;
namespace fs = std::filesystem;

using HangingToolTest = ModelTest;

// The real runner with every time limit cut short, so that a hang ends within moments.
class HurriedRunner final : public lockcore::CommandRunning {
public:
  static constexpr std::chrono::milliseconds kTimeLimit{1500};

  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input,
                              std::chrono::milliseconds timeLimit) override {
    return runner_.run(executable, arguments, input, std::min(timeLimit, kTimeLimit));
  }

private:
  lockcore::SystemCommandRunner runner_;
};

TEST_F(HangingToolTest, AToolThatNeverAnswersFailsTheOperationAndLeavesTheModelFree) {
  // It lists nothing attached and finds every image encrypted, but never finishes an attach.
  const std::string tool = folder / "hanging-tool";
  std::ofstream(tool) << "#!/bin/sh\ncase \"$1\" in\n"
                         "info) printf '<plist><dict><key>images</key><array/></dict></plist>' ;;\n"
                         "isencrypted) printf '<plist><dict><key>encrypted</key><true/></dict></plist>' ;;\n"
                         "*) exec sleep 1000 ;;\n"
                         "esac\n";
  fs::permissions(tool, fs::perms::owner_all);
  fs::create_directories(folder / "Docs.sparsebundle");  // present: only the tool fails
  Preferences preferences;
  preferences.vaults.push_back(Vault::make("Docs", folder / "Docs.sparsebundle", PasswordKind::digits));
  seed(preferences);
  PlatformServices services = platform.services();
  services.runner = std::make_shared<HurriedRunner>();
  services.diskImageToolPath = tool;
  model_ = std::make_unique<AppModel>(std::move(services), settingsPath(), false);
  AppModel& model = *model_;

  EXPECT_FALSE(fakes::finish(model.unlock(model.preferences().vaults.front(), QStringLiteral("1234"))));
  EXPECT_EQ(model.alert(), TextKey::operationFailed);
  EXPECT_FALSE(model.busy());

  // Idle lock and sleep lock still work.
  model.clearAlert();
  EXPECT_TRUE(fakes::finish(model.lockAll()));
  EXPECT_FALSE(model.alert());
}

}  // namespace
}  // namespace corvina
