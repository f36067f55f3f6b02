// Qt's timers as the model's time source.
#include "platform/linux/QtTimerSource.h"
#include "TestApplication.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvina {
namespace {

using namespace std::chrono_literals;

TEST(QtTimerSourceTest, CallsBackOnceOnTheEventLoop) {
  tessary::test::testApplication();
  QtTimerSource timers;
  QObject context;
  int calls = 0;
  // The callback must not run inside startOnce, only later from the event loop.
  timers.startOnce(20ms, &context, [&calls] { ++calls; });
  EXPECT_EQ(calls, 0);  // later, not blocking
  EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 20000));
  // A further 60 ms of waiting shows that a one-shot timer never fires twice.
  QTest::qWait(60);
  EXPECT_EQ(calls, 1);
}

TEST(QtTimerSourceTest, NeverCallsBackForAContextThatHasGone) {
  tessary::test::testApplication();
  QtTimerSource timers;
  auto context = std::make_unique<QObject>();
  bool called = false;
  timers.startOnce(5ms, context.get(), [&called] { called = true; });
  // The context is destroyed before its 5 ms are up, so the callback must be dropped.
  context.reset();
  QTest::qWait(60);
  EXPECT_FALSE(called);
}

TEST(QtTimerSourceTest, RepeatsForTheLifeOfTheSource) {
  tessary::test::testApplication();
  int ticks = 0;
  auto timers = std::make_unique<QtTimerSource>();
  timers->startRepeating(5ms, [&ticks] { ++ticks; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 20000));
  // Destroying the source stops the repetition. processEvents then runs anything still queued, and
  // the tick count must stay the same.
  timers.reset();
  const int stopped = ticks;
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, stopped);
}

}  // namespace
}  // namespace corvina
