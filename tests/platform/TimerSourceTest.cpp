// Qt's timers as the model's time source.
#include "platform/linux/QtTimerSource.h"
#include "TestApplication.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvina {
namespace {

using namespace std::chrono_literals;

QCoro::Task<> sleepThenMark(TimerSource* timers, bool* resumed) {
  co_await timers->sleep(20ms);
  *resumed = true;
}

TEST(QtTimerSourceTest, SleepsOnTheEventLoop) {
  tessary::test::testApplication();
  QtTimerSource timers;
  bool resumed = false;
  auto sleeping = sleepThenMark(&timers, &resumed);
  EXPECT_FALSE(resumed);  // suspended, not blocking
  QCoro::waitFor(sleeping);
  EXPECT_TRUE(resumed);
}

TEST(QtTimerSourceTest, RepeatsForTheLifeOfTheSource) {
  tessary::test::testApplication();
  int ticks = 0;
  auto timers = std::make_unique<QtTimerSource>();
  timers->startRepeating(5ms, [&ticks] { ++ticks; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 20000));
  timers.reset();
  const int stopped = ticks;
  QCoreApplication::processEvents();
  EXPECT_EQ(ticks, stopped);
}

}  // namespace
}  // namespace corvina
