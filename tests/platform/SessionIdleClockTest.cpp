// Idle time from the compositor's D-Bus services, against stand-ins on a private bus.
#include "PrivateBus.h"
#include "platform/linux/SessionIdleClock.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace corvina {
namespace {

using tessary::test::FakeDesktopService;
using tessary::test::PrivateBus;

class SessionIdleClockTest : public testing::Test {
protected:
  SessionIdleClockTest() { tessary::test::testApplication(); }
  // Each call makes a new clock on a fresh connection to the private bus and blocks on its
  // coroutine.
  std::optional<double> idleSeconds() {
    SessionIdleClock clock(bus_.connect());
    return QCoro::waitFor(clock.idleSeconds());
  }
  PrivateBus bus_;
};

TEST_F(SessionIdleClockTest, AsksGnome) {
  const FakeDesktopService mutter(bus_, QStringLiteral("mutter"), {QStringLiteral("4200")});
  ASSERT_TRUE(mutter.ready());
  EXPECT_EQ(idleSeconds(), 4.2);
}

TEST_F(SessionIdleClockTest, AsksTheScreenSaverWhereGnomeIsNot) {
  const FakeDesktopService screenSaver(bus_, QStringLiteral("screensaver"), {QStringLiteral("90500")});
  ASSERT_TRUE(screenSaver.ready());
  EXPECT_EQ(idleSeconds(), 90.5);
}

TEST_F(SessionIdleClockTest, HasNoAnswerWithoutEither) { EXPECT_EQ(idleSeconds(), std::nullopt); }

}  // namespace
}  // namespace corvina
