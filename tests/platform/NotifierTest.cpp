// Notifications over org.freedesktop.Notifications, against a stand-in server on a private bus.
#include "platform/linux/DesktopNotifier.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "TestApplication.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corvina {
namespace {

using tessary::test::FakeDesktopService;
using tessary::test::PrivateBus;

// Milliseconds allowed for bus round trips, both in qWaitFor and in signal waits.
constexpr int kPatience = 20000;

const QString kServer = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kTest = QStringLiteral("org.tessary.Test");

// One Notify call as the server received it.
struct NotifyCall {
  QString appName;
  uint replacesId = 0;
  QString icon;
  QString summary;
  QString body;
  QStringList actions;
  QString desktopEntry;
  int timeout = 0;
};

QList<NotifyCall> notifyCalls(const QDBusConnection& connection) {
  const QDBusMessage reply =
      connection.call(QDBusMessage::createMethodCall(kServer, kPath, kTest, QStringLiteral("Calls")));
  QList<NotifyCall> calls;
  const auto argument = reply.arguments().value(0).value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    NotifyCall call;
    argument.beginStructure();
    argument >> call.appName >> call.replacesId >> call.icon >> call.summary >> call.body >> call.actions >>
        call.desktopEntry >> call.timeout;
    argument.endStructure();
    calls.append(call);
  }
  argument.endArray();
  return calls;
}

// A blocking call, so the server has already emitted the signal when this returns, though the
// notifier may not have handled it yet.
void emitFromServer(const QDBusConnection& connection, const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kServer, kPath, kTest, method);
  call.setArguments(arguments);
  connection.call(call);
}

const Notification kWithAction{.summary = QStringLiteral("アプリに終了を求めました"),
                               .body = QStringLiteral("Text Editor"),
                               .actionKey = QStringLiteral("authorize:org.example.Editor.desktop"),
                               .actionLabel = QStringLiteral("許可して起動")};
// Without an action, the empty key and label add nothing to the action list.
const Notification kPlain{.summary = QStringLiteral("ロックできませんでした"),
                          .body = QStringLiteral("bash (4242)"),
                          .actionKey = {},
                          .actionLabel = {}};

class NotifierTest : public testing::Test {
protected:
  NotifierTest() { tessary::test::testApplication(); }
  // Each test gets a bus daemon of its own, which ends when the fixture is destroyed.
  PrivateBus bus;
};

TEST_F(NotifierTest, SendsTheNotificationWithItsActionAndTheProgramsIcon) {
  const FakeDesktopService server(bus, QStringLiteral("notifications"));
  ASSERT_TRUE(server.ready());
  const QDBusConnection connection = bus.connect();
  DesktopNotifier notifier(connection);
  QSignalSpy undelivered(&notifier, &Notifier::undelivered);

  notifier.notify(kWithAction);
  notifier.notify(kPlain);
  // notify does not block, so the test polls the server until both calls have arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifyCalls(connection).size() == 2; }, kPatience));
  const QList<NotifyCall> calls = notifyCalls(connection);
  for (const NotifyCall& call : calls) {
    EXPECT_EQ(call.appName, QStringLiteral("Tessary"));
    EXPECT_EQ(call.replacesId, 0U);
    EXPECT_EQ(call.icon, QStringLiteral("org.tessary.Tessary"));
    EXPECT_EQ(call.desktopEntry, QStringLiteral("org.tessary.Tessary"));
    EXPECT_EQ(call.timeout, -1);
  }
  EXPECT_EQ(calls[0].summary, kWithAction.summary);
  EXPECT_EQ(calls[0].body, kWithAction.body);
  // Every notification starts with a "default" action that has an empty label. The key and label
  // pair follows only when actionKey is set.
  EXPECT_EQ(calls[0].actions,
            (QStringList{QStringLiteral("default"), QString(), kWithAction.actionKey, kWithAction.actionLabel}));
  EXPECT_EQ(calls[1].summary, kPlain.summary);
  EXPECT_EQ(calls[1].actions, (QStringList{QStringLiteral("default"), QString()}));
  EXPECT_TRUE(undelivered.isEmpty());
}

TEST_F(NotifierTest, ReportsTheActionsOfItsOwnNotificationsOnly) {
  const FakeDesktopService server(bus, QStringLiteral("notifications"));
  ASSERT_TRUE(server.ready());
  const QDBusConnection connection = bus.connect();
  DesktopNotifier notifier(connection);
  QSignalSpy actions(&notifier, &Notifier::actionInvoked);
  QSignalSpy clicks(&notifier, &Notifier::clicked);

  notifier.notify(kWithAction);  // the server gives it id 1
  // Id 7 is not one of this notifier's notifications, so this action must never be reported.
  emitFromServer(connection, QStringLiteral("EmitActionInvoked"), {7U, QStringLiteral("someone-else")});
  // Until the server's reply with the id has reached the notifier.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The notifier learns id 1 only from the server's reply, so an action sent earlier may be
        // dropped. The loop keeps sending it until one is reported.
        emitFromServer(connection, QStringLiteral("EmitActionInvoked"), {1U, kWithAction.actionKey});
        return !actions.isEmpty();
      },
      kPatience));
  // The "default" action is reported through clicked, not actionInvoked.
  emitFromServer(connection, QStringLiteral("EmitActionInvoked"), {1U, QStringLiteral("default")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 1; }, kPatience));
  for (const QList<QVariant>& action : actions) EXPECT_EQ(action.at(0).toString(), kWithAction.actionKey);

  // Closed, it is no longer ours to answer for.
  const qsizetype answered = actions.size();
  // Closed for id 1 (reason 2) ends the notifier's interest in that id. The 300 ms wait leaves
  // time for any stray report to arrive.
  emitFromServer(connection, QStringLiteral("EmitClosed"), {1U, 2U});
  emitFromServer(connection, QStringLiteral("EmitActionInvoked"), {1U, QStringLiteral("default")});
  emitFromServer(connection, QStringLiteral("EmitActionInvoked"), {1U, kWithAction.actionKey});
  QTest::qWait(300);
  EXPECT_EQ(actions.size(), answered);
  EXPECT_EQ(clicks.size(), 1);
}

TEST_F(NotifierTest, ANotificationNoServerTakesIsUndelivered) {
  DesktopNotifier notifier(bus.connect());
  QSignalSpy undelivered(&notifier, &Notifier::undelivered);
  notifier.notify(kWithAction);
  // The signal may already have fired before wait starts, in which case wait times out but the spy
  // already holds it.
  ASSERT_TRUE(undelivered.wait(kPatience) || undelivered.size() == 1);
  EXPECT_EQ(undelivered.at(0).at(0).value<Notification>(), kWithAction);

  // On a bus address that does not exist, undelivered fires within notify itself, so its count is
  // checked without waiting.
  DesktopNotifier offline(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("tessary-no-bus")));
  QSignalSpy offlineUndelivered(&offline, &Notifier::undelivered);
  offline.notify(kPlain);
  EXPECT_EQ(offlineUndelivered.size(), 1);
  QDBusConnection::disconnectFromBus(QStringLiteral("tessary-no-bus"));
}

}  // namespace
}  // namespace corvina
