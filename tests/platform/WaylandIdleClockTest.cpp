// Idle time from a Wayland compositor's idle notifications, against a small compositor of the
// test's own that offers either protocol, or neither.
#include "platform/linux/WaylandIdleClock.h"
#include "ChildProcess.h"
#include "TestApplication.h"
#include "fixtures/TemporaryFolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace corvina {
namespace {

using tessary::test::ChildProcess;

// Timeouts are in milliseconds, for qWaitFor and for waiting on the compositor.
constexpr int kPatience = 20000;
constexpr const char* kSocket = "tessary-test-wayland";

class WaylandIdleClockTest : public testing::Test {
protected:
  WaylandIdleClockTest() {
    tessary::test::testApplication();
    // The client finds kSocket under XDG_RUNTIME_DIR, which is pointed at a temporary folder. The
    // optional records whether the variable was set at all, so the destructor can unset it again
    // instead of setting it to empty.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    if (saved != nullptr) savedRuntimeDir_ = saved;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  ~WaylandIdleClockTest() override {
    // The compositor is stopped first, before XDG_RUNTIME_DIR is restored.
    compositor_.reset();
    if (savedRuntimeDir_) {
      ::setenv("XDG_RUNTIME_DIR", savedRuntimeDir_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

  void startCompositor(const QString& protocol) {
    // The compositor is started with the socket name and a protocol: "ext", "kde" or "none".
    // Waiting for "ready" means the socket exists before the clock connects.
    compositor_ = std::make_unique<ChildProcess>(QStringLiteral(TESSARY_FAKE_IDLE_COMPOSITOR),
                                                 QStringList{QLatin1String(kSocket), protocol});
    ASSERT_EQ(compositor_->waitForLine(QStringLiteral("ready")), QStringLiteral("ready"));
  }

  static std::optional<double> idleSeconds(WaylandIdleClock& clock) { return QCoro::waitFor(clock.idleSeconds()); }

  tessary::test::TemporaryFolder runtime_;
  std::optional<std::string> savedRuntimeDir_;
  std::unique_ptr<ChildProcess> compositor_;
};

TEST_F(WaylandIdleClockTest, CountsFromTheIdleReportOfEitherProtocolUntilInputResumes) {
  // A new compositor starts on each pass, replacing the one that quit at the end of the previous
  // pass.
  for (const QString& protocol : {QStringLiteral("ext"), QStringLiteral("kde")}) {
    SCOPED_TRACE(protocol.toStdString());
    startCompositor(protocol);
    const std::unique_ptr<WaylandIdleClock> clock = WaylandIdleClock::connect(kSocket);
    ASSERT_TRUE(clock);
    // Before any idle report, a fresh clock counts zero idle seconds.
    EXPECT_EQ(idleSeconds(*clock), 0.0);

    compositor_->write("idle\n");
    // Idle for the notification's second already when the report comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idleSeconds(*clock).value_or(0) >= 1.0; }, kPatience));
    compositor_->write("resume\n");
    // Once input resumes, the count drops back to zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idleSeconds(*clock) == 0.0; }, kPatience));

    // The compositor goes away: the idle time is unknown from then on, and nothing hangs.
    compositor_->write("quit\n");
    ASSERT_TRUE(compositor_->waitForExit());
    // The clock must not block once the compositor's socket has gone, and it must report no value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !idleSeconds(*clock).has_value(); }, kPatience));
  }
}

TEST_F(WaylandIdleClockTest, NoClockWithoutIdleNotificationsOrWithoutACompositor) {
  // No compositor runs yet, so connect() fails, just as it does against a compositor offering
  // neither protocol.
  EXPECT_FALSE(WaylandIdleClock::connect(kSocket));
  startCompositor(QStringLiteral("none"));
  EXPECT_FALSE(WaylandIdleClock::connect(kSocket));
}

}  // namespace
}  // namespace corvina
