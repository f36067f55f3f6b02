/*
 * Checks QuitSignals: each signal in its kSignals list, once raised, reaches the Qt event loop as
 * exactly one quitRequested carrying the signal number, never from inside the handler. The handler
 * it replaced is put back when the object is destroyed.
 */
#include "app/QuitSignals.h"
#include "fakes/EventLoop.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace corvina {
namespace {

TEST(QuitSignalsTest, EachSignalBecomesAQuitRequestOnTheEventLoop) {
  QuitSignals quitSignals;
  QSignalSpy requests(&quitSignals, &QuitSignals::quitRequested);
  for (const int signal : QuitSignals::kSignals) {
    SCOPED_TRACE(signal);
    requests.clear();
    // raise does not return until the handler has run, so a count of zero right after it shows the
    // handler only hands the request on.
    ASSERT_EQ(std::raise(signal), 0);
    // Nothing happens inside the handler; the request comes from the loop.
    EXPECT_EQ(requests.count(), 0);
    ASSERT_TRUE(fakes::spinUntil([&] { return requests.count() == 1; }));
    EXPECT_EQ(requests.front().front().toInt(), signal);
  }
}

TEST(QuitSignalsTest, ThePreviousHandlersComeBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  // SIG_IGN is installed first so that the handler QuitSignals replaces can be told apart from its
  // own; before keeps the runner's handler, which is restored at the end.
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  {
    QuitSignals quitSignals;
    struct sigaction during {};
    sigaction(SIGHUP, nullptr, &during);
    EXPECT_NE(during.sa_handler, SIG_IGN);
  }
  struct sigaction after {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace corvina
