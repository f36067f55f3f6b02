// Screen locking against stand-ins for logind and the two screen savers on a private bus.
#include "platform/linux/DesktopScreenLockWatcher.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "TestApplication.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace corvina {
namespace {

using tessary::test::FakeDesktopService;
using tessary::test::PrivateBus;

constexpr int kPatience = 20000;

// One way a desktop reports its screen locking: the stand-in serving it, and the steering calls
// that report a locking and an unlocking.
struct Source {
  const char* name;
  const char* service;  // the stand-in's name for fake_desktop_services.py
  const char* busName;
  const char* path;
  const char* lockMethod;
  bool lockArgument;
  const char* unlockMethod;
};

const Source kLogindSignals{"logind Lock and Unlock",
                            "logind",
                            "org.freedesktop.login1",
                            "/org/freedesktop/login1",
                            "EmitLock",
                            false,
                            "EmitUnlock"};
const Source kLogindHint{"logind LockedHint", "logind", "org.freedesktop.login1", "/org/freedesktop/login1",
                         "SetLockedHint",     true,     "SetLockedHint"};
const Source kFreedesktopSaver{"org.freedesktop.ScreenSaver",
                               "screensaver",
                               "org.freedesktop.ScreenSaver",
                               "/ScreenSaver",
                               "EmitActiveChanged",
                               true,
                               "EmitActiveChanged"};
const Source kGnomeSaver{"org.gnome.ScreenSaver",  "gnome-screensaver", "org.gnome.ScreenSaver",
                         "/org/gnome/ScreenSaver", "EmitActiveChanged", true,
                         "EmitActiveChanged"};

class ScreenLockWatcherTest : public testing::Test {
protected:
  ScreenLockWatcherTest() { tessary::test::testApplication(); }

  // Starts the stand-in of each source, then the watcher, and waits until it watches them all.
  void serve(std::initializer_list<const Source*> sources) {
    for (const Source* source : sources) {
      const QString service = QString::fromLatin1(source->service);
      if (served_.contains(service)) continue;
      services_.push_back(std::make_unique<FakeDesktopService>(bus_, service));
      served_.append(service);
      ASSERT_TRUE(services_.back()->ready()) << source->name;
    }
    watcher_ = std::make_unique<DesktopScreenLockWatcher>(connection_, connection_);
    locked_ = std::make_unique<QSignalSpy>(watcher_.get(), &ScreenLockWatcher::screenLocked);
    unlocked_ = std::make_unique<QSignalSpy>(watcher_.get(), &ScreenLockWatcher::screenUnlocked);
    if (served_.contains(QStringLiteral("logind"))) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return watcher_->watchesSession(); }, kPatience));
    }
  }

  // Sent on the watcher's own connection, so the bus handles it after the watcher's match rules.
  void steer(const Source& source, const char* method, std::optional<bool> argument) {
    auto call = QDBusMessage::createMethodCall(QLatin1String(source.busName), QLatin1String(source.path),
                                               QStringLiteral("org.tessary.Test"), QLatin1String(method));
    if (argument) call << *argument;
    const QDBusMessage reply = connection_.call(call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }
  void lock(const Source& source) {
    steer(source, source.lockMethod, source.lockArgument ? std::optional(true) : std::nullopt);
  }
  void unlock(const Source& source) {
    steer(source, source.unlockMethod, source.lockArgument ? std::optional(false) : std::nullopt);
  }

  // Reports whose effect is waited for: the next lockings or unlockings announced.
  void expectLockings(int count) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked_->count() >= count; }, kPatience));
  }
  void expectUnlockings(int count) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return unlocked_->count() >= count; }, kPatience));
  }

  PrivateBus bus_;
  QDBusConnection connection_ = bus_.connect();
  std::vector<std::unique_ptr<FakeDesktopService>> services_;
  QStringList served_;
  std::unique_ptr<DesktopScreenLockWatcher> watcher_;
  std::unique_ptr<QSignalSpy> locked_;
  std::unique_ptr<QSignalSpy> unlocked_;
};

TEST_F(ScreenLockWatcherTest, EachSourceAnnouncesEachLockingOnce) {
  for (const Source* source : {&kLogindSignals, &kLogindHint, &kFreedesktopSaver, &kGnomeSaver}) {
    SCOPED_TRACE(source->name);
    services_.clear();
    served_.clear();
    serve({source});
    lock(*source);
    expectLockings(1);
    if (source != &kLogindSignals) lock(*source);  // reported again: the same locking
    unlock(*source);
    expectUnlockings(1);
    EXPECT_EQ(locked_->count(), 1);

    unlock(*source);  // already open
    lock(*source);
    expectLockings(2);
    unlock(*source);
    expectUnlockings(2);
    EXPECT_EQ(locked_->count(), 2);
    EXPECT_EQ(unlocked_->count(), 2);
  }
}

TEST_F(ScreenLockWatcherTest, OneLockingReportedByEverySourceIsAnnouncedOnce) {
  serve({&kLogindSignals, &kFreedesktopSaver, &kGnomeSaver});
  // As GNOME does it: logind asks, the shell locks and says so, the hint follows.
  lock(kLogindSignals);
  lock(kGnomeSaver);
  lock(kFreedesktopSaver);
  lock(kLogindHint);
  lock(kLogindSignals);  // asked again while the screen saver holds the screen: the same locking
  unlock(kGnomeSaver);
  expectUnlockings(1);
  EXPECT_EQ(locked_->count(), 1);

  // The other sources' reports of the same unlocking change nothing.
  unlock(kLogindHint);
  unlock(kFreedesktopSaver);
  lock(kFreedesktopSaver);
  expectLockings(2);
  EXPECT_EQ(unlocked_->count(), 1);
}

TEST_F(ScreenLockWatcherTest, EveryLogindLockIsALockingWhereNothingElseReports) {
  // A window manager with a locker run on logind's request reports no unlocking at all.
  serve({&kLogindSignals});
  lock(kLogindSignals);
  expectLockings(1);
  lock(kLogindSignals);
  expectLockings(2);
  EXPECT_EQ(unlocked_->count(), 0);
}

TEST(ScreenLockWatcherWithoutServicesTest, AnnouncesNothing) {
  tessary::test::testApplication();
  PrivateBus bus;
  QDBusConnection connection = bus.connect();
  DesktopScreenLockWatcher watcher(connection, connection);
  QSignalSpy locked(&watcher, &ScreenLockWatcher::screenLocked);
  // The bus answers the session lookup with an error; a round trip on the same connection comes after it.
  connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                 QStringLiteral("/org/freedesktop/DBus"),
                                                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
  QCoreApplication::processEvents();
  EXPECT_FALSE(watcher.watchesSession());
  EXPECT_EQ(locked.count(), 0);
}

}  // namespace
}  // namespace corvina
