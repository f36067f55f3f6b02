// Idle time from MIT-SCREEN-SAVER on a real X server, under synthetic input.
#include "TestApplication.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11IdleClock.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace corvina {
namespace {

constexpr int kPatience = 20000;

TEST(X11IdleClockTest, GrowsWithoutInputAndRestartsWithIt) {
  tessary::test::testApplication();
  X11IdleClock clock(X11Connection::open());
  // A missing answer becomes -1, which fails the first check and never satisfies the wait for 0.4
  // s.
  const auto idle = [&clock] { return QCoro::waitFor(clock.idleSeconds()).value_or(-1.0); };
  ASSERT_GE(idle(), 0.0);

  // Waits until at least 0.4 s of idleness has built up, sends the input, and expects the idle
  // time to drop below the value read just before. Each of the three calls repeats that cycle.
  const auto restartsAfter = [&](const QStringList& input) {
    double before = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (before = idle()) >= 0.4; }, kPatience));
    EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), input), 0);
    EXPECT_LT(idle(), before);
  };
  restartsAfter({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")});
  restartsAfter({QStringLiteral("key"), QStringLiteral("shift")});
  restartsAfter({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("200")});
}

TEST(X11IdleClockTest, HasNoAnswerWithoutAServer) {
  tessary::test::testApplication();
  // Without a connection the clock must answer with no value rather than a number.
  X11IdleClock clock(nullptr);
  EXPECT_EQ(QCoro::waitFor(clock.idleSeconds()), std::nullopt);
}

}  // namespace
}  // namespace corvina
