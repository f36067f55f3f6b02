// The start at login, on a fake of the desktop.
#include "ModelTest.h"

namespace corvina {
namespace {

using lockcore::TextKey;

using LoginStartTest = ModelTest;

// The login start is off by default. Each change reaches the fake desktop in order, and the
// flushed JSON writes startAtLogin right after lockOnScreenLock.
TEST_F(LoginStartTest, IsArrangedThenStoredAndOffByDefault) {
  AppModel& model = start();
  EXPECT_FALSE(model.preferences().startAtLogin);
  fakes::finish(model.setStartAtLogin(true));
  EXPECT_TRUE(model.preferences().startAtLogin);
  fakes::finish(model.setStartAtLogin(false));
  EXPECT_FALSE(model.preferences().startAtLogin);
  EXPECT_EQ(platform.loginStart().changes(), (std::vector<bool>{true, false}));
  fakes::finish(model.flushSettings());
  EXPECT_NE(fileContent(settingsPath()).find(R"("lockOnScreenLock":true,"startAtLogin":false)"), std::string::npos);
}

// When the desktop refuses, the preference stays false and the alert is loginStartFailed.
TEST_F(LoginStartTest, AFailureKeepsTheStoredChoiceAndSaysSo) {
  AppModel& model = start();
  platform.loginStart().setFailing(true);
  fakes::finish(model.setStartAtLogin(true));
  EXPECT_FALSE(model.preferences().startAtLogin);
  EXPECT_EQ(model.alert(), TextKey::loginStartFailed);
}

// Three overlapping changes all finish. The stored choice ends true, and so does the last change
// applied to the desktop, whatever became of those in between.
TEST_F(LoginStartTest, QuickChangesEndWithTheLastOne) {
  AppModel& model = start();
  fakes::Running on(model.setStartAtLogin(true));
  fakes::Running off(model.setStartAtLogin(false));
  fakes::Running onAgain(model.setStartAtLogin(true));
  on.result();
  off.result();
  onAgain.result();
  // The preference can turn true before the last desktop change is recorded, so events are drained
  // before the record is checked.
  ASSERT_TRUE(fakes::spinUntil([&] { return model.preferences().startAtLogin; }));
  fakes::drainEvents();
  const std::vector<bool> changes = platform.loginStart().changes();
  ASSERT_FALSE(changes.empty());
  EXPECT_TRUE(changes.back());
}

}  // namespace
}  // namespace corvina
