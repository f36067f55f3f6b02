/*
 * Checks that destroying the model while its work is still pending crashes nothing and completes
 * nothing. The pending work is a gated unlock, a pending quit check for a stubborn app, an
 * app-password authentication, a security inspection and a settings write. The fake tool's gate
 * keeps the unlock in progress until the model is gone. The settings write is the one piece
 * expected to still reach disk.
 */
#include "ModelTest.h"

namespace corvina {
namespace {

using namespace std::chrono_literals;

using LifetimeTest = ModelTest;

// Work still under way when the model goes away ends without touching it.
TEST_F(LifetimeTest, OperationsInFlightOutliveTheModelHarmlessly) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Docs");
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  preferences.apps.append(editor);
  seed(preferences);
  seedAppPassword();
  AppModel& model = start(true);

  // The next attach waits at the gate, so the unlock is certainly in flight when the model is
  // destroyed.
  const auto gate = platform.tool().holdNext("attach");
  fakes::Running unlocking(model.unlock(vault, QStringLiteral("1234")));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  const RunningApplication stubborn = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(stubborn);
  model.restriction().enforce(stubborn);  // leaves a 1.5 s check pending
  fakes::Running authenticating(model.appPassword().authenticate());
  ASSERT_TRUE(fakes::spinUntil([&] { return model.appPassword().authenticationRequest().has_value(); }));
  fakes::Running inspecting(model.inspectSecurity());
  model.setIdleMinutes(9);  // a settings write under way

  // The model goes away with every piece of work still pending; only after that is the attach
  // allowed to go on.
  model_.reset();
  gate->release();
  fakes::drainEvents();
  // The fake tool still completes the attach it was running.
  ASSERT_TRUE(fakes::spinUntil([&] { return platform.tool().isAttached(vault.path); }));
  fakes::drainEvents();
  // The unlock and the authentication never finish, because nothing is left to complete them.
  EXPECT_FALSE(unlocking.done());
  EXPECT_FALSE(authenticating.done());
  // The settings write started by setIdleMinutes(9) still reaches the file after the model is
  // gone.
  EXPECT_TRUE(
      fakes::spinUntil([&] { return fileContent(settingsPath()).find("\"idleMinutes\":9") != std::string::npos; }));
}

}  // namespace
}  // namespace corvina
