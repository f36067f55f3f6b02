// Sleep and wake against a stand-in for logind on a private bus.
#include "platform/linux/LogindSleepWatcher.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "TestApplication.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace corvina {
namespace {

using tessary::test::FakeDesktopService;
using tessary::test::PrivateBus;

constexpr int kPatience = 20000;

class SleepWatcherTest : public testing::Test {
protected:
  SleepWatcherTest() { tessary::test::testApplication(); }

  // Steers and inspects the stand-in. Sent on the watcher's own connection, so the bus handles
  // it after everything the watcher sent before.
  QDBusMessage control(const QString& method, const QVariantList& arguments = {}) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                               QStringLiteral("/org/freedesktop/login1"),
                                               QStringLiteral("org.tessary.Test"), method);
    call.setArguments(arguments);
    return connection_.call(call);
  }
  uint heldInhibitors() { return control(QStringLiteral("HeldInhibitors")).arguments().value(0).toUInt(); }
  QStringList inhibitCalls() {
    QStringList calls;
    const auto argument = control(QStringLiteral("InhibitCalls")).arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
      QString what, who, why, mode;
      argument.beginStructure();
      argument >> what >> who >> why >> mode;
      argument.endStructure();
      calls.append(QStringList{what, who, why, mode}.join(QLatin1Char('|')));
    }
    argument.endArray();
    return calls;
  }

  PrivateBus bus_;
  std::optional<FakeDesktopService> logind_{std::in_place, bus_, QStringLiteral("logind")};
  QDBusConnection connection_ = bus_.connect();
  LogindSleepWatcher watcher_{connection_, QStringLiteral("Vaults lock first")};
};

TEST_F(SleepWatcherTest, AnnouncesSleepAndWake) {
  ASSERT_TRUE(logind_->ready());
  QSignalSpy willSleep(&watcher_, &SleepWatcher::willSleep);
  QSignalSpy didWake(&watcher_, &SleepWatcher::didWake);

  control(QStringLiteral("EmitPrepareForSleep"), {true});
  ASSERT_TRUE(willSleep.wait(kPatience));
  EXPECT_EQ(didWake.count(), 0);

  control(QStringLiteral("EmitPrepareForSleep"), {false});
  ASSERT_TRUE(didWake.wait(kPatience));
  EXPECT_EQ(willSleep.count(), 1);
}

TEST_F(SleepWatcherTest, HoldsOneDelayInhibitorUntilReleased) {
  ASSERT_TRUE(logind_->ready());
  watcher_.holdSleep();
  watcher_.holdSleep();  // already on its way: no second inhibitor
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.holdsInhibitor(); }, kPatience));
  EXPECT_EQ(inhibitCalls(), QStringList{QStringLiteral("sleep|Tessary|Vaults lock first|delay")});
  EXPECT_EQ(heldInhibitors(), 1U);
  watcher_.holdSleep();
  EXPECT_EQ(inhibitCalls().size(), 1);

  // logind lets sleep go on once the descriptor it handed out is closed everywhere.
  watcher_.releaseSleep();
  EXPECT_FALSE(watcher_.holdsInhibitor());
  EXPECT_TRUE(QTest::qWaitFor([&] { return heldInhibitors() == 0; }, kPatience));

  watcher_.holdSleep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.holdsInhibitor(); }, kPatience));
  EXPECT_EQ(inhibitCalls().size(), 2);
  EXPECT_EQ(heldInhibitors(), 1U);
}

TEST_F(SleepWatcherTest, AnInhibitorArrivingAfterTheReleaseIsDropped) {
  ASSERT_TRUE(logind_->ready());
  watcher_.holdSleep();
  watcher_.releaseSleep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitCalls().size() == 1; }, kPatience));
  EXPECT_TRUE(QTest::qWaitFor([&] { return heldInhibitors() == 0; }, kPatience));
  EXPECT_FALSE(watcher_.holdsInhibitor());
}

TEST_F(SleepWatcherTest, AWantedHoldIsTakenAgainWhenLogindStartsAgain) {
  ASSERT_TRUE(logind_->ready());
  watcher_.holdSleep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_.holdsInhibitor(); }, kPatience));

  logind_.reset();
  logind_.emplace(bus_, QStringLiteral("logind"));
  ASSERT_TRUE(logind_->ready());

  EXPECT_TRUE(QTest::qWaitFor([&] { return heldInhibitors() == 1; }, kPatience));
  EXPECT_EQ(inhibitCalls().size(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watcher_.holdsInhibitor(); }, kPatience));

  // Released meanwhile, nothing is taken when it starts once more.
  watcher_.releaseSleep();
  logind_.reset();
  logind_.emplace(bus_, QStringLiteral("logind"));
  ASSERT_TRUE(logind_->ready());
  // The bus told of the new owner before it answers this; a call the watcher then made comes
  // before the question below.
  connection_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                  QStringLiteral("/org/freedesktop/DBus"),
                                                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  QCoreApplication::processEvents();
  EXPECT_EQ(inhibitCalls().size(), 0);
  EXPECT_FALSE(watcher_.holdsInhibitor());
}

TEST(SleepWatcherWithoutLogindTest, DoesNothing) {
  tessary::test::testApplication();
  PrivateBus bus;
  QDBusConnection connection = bus.connect();
  LogindSleepWatcher watcher(connection, QStringLiteral("reason"));
  QSignalSpy willSleep(&watcher, &SleepWatcher::willSleep);
  watcher.holdSleep();
  // The bus answers the call with an error; a round trip on the same connection comes after it.
  connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  QCoreApplication::processEvents();
  EXPECT_FALSE(watcher.holdsInhibitor());
  watcher.releaseSleep();
  EXPECT_EQ(willSleep.count(), 0);

  // No bus at all, as on machines without a system bus.
  LogindSleepWatcher unconnected(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("tessary-no-bus")),
      QStringLiteral("reason"));
  unconnected.holdSleep();
  unconnected.releaseSleep();
  EXPECT_FALSE(unconnected.holdsInhibitor());
  QDBusConnection::disconnectFromBus(QStringLiteral("tessary-no-bus"));
}

}  // namespace
}  // namespace corvina
