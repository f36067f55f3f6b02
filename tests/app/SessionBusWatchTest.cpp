// What Qt does when the session bus goes away under a running process: nothing. The process
// carries on and the connection merely reports itself closed, so the watch is the only sign.
#include "app/SessionBusWatch.h"

#include "ChildProcess.h"
#include "fakes/EventLoop.h"

#include <QDBusConnection>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace corvina {
namespace {

TEST(SessionBusWatchTest, ABusWhoseDaemonDiesIsReportedOnce) {
  tessary::test::ChildProcess daemon(QStringLiteral("dbus-daemon"),
                                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                      QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
  const QString name = QStringLiteral("session-bus-watch-test");
  {
    QDBusConnection bus = QDBusConnection::connectToBus(daemon.waitForLine(QStringLiteral("unix:")), name);
    ASSERT_TRUE(bus.isConnected());
    SessionBusWatch watch(bus);
    QSignalSpy lost(&watch, &SessionBusWatch::lost);
    fakes::drainEvents();
    EXPECT_EQ(lost.count(), 0);

    ASSERT_EQ(::kill(daemon.pid(), SIGKILL), 0);
    ASSERT_TRUE(fakes::spinUntil([&] { return lost.count() > 0; }));
    EXPECT_FALSE(bus.isConnected());
    fakes::drainEvents();
    EXPECT_EQ(lost.count(), 1);
  }
  QDBusConnection::disconnectFromBus(name);
}

TEST(SessionBusWatchTest, WithoutABusThereIsNothingToLose) {
  const QDBusConnection none(QStringLiteral("no-such-connection"));
  ASSERT_FALSE(none.isConnected());
  SessionBusWatch watch(none);
  QSignalSpy lost(&watch, &SessionBusWatch::lost);
  fakes::drainEvents();
  EXPECT_EQ(lost.count(), 0);
}

}  // namespace
}  // namespace corvina
