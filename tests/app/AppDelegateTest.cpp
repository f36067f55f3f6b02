/*
 * Checks how the delegate answers a quit request, either at once or later through
 * terminationDecided, on the fake platform. With no model handed to it, the delegate answers now.
 * Once startWithOpenVault has given it a started model with an attached vault, a quit answers
 * later, and the decision comes as the first argument of terminationDecided: true once the fake
 * tool has detached the vault, false with the quitFailed alert and one activation request when
 * detaching is refused. The tests use holdNext gates to pause a detach, so that the state mid-quit
 * can be checked.
 */
#include "ModelOnFakes.h"

#include "app/AppDelegate.h"

#include <QSignalSpy>

namespace corvina {
namespace {

using lockcore::TextKey;
using Reply = AppDelegate::TerminateReply;

class AppDelegateTest : public ModelOnFakes {
protected:
  // A registered vault, attached when the model starts.
  lockcore::Vault startWithOpenVault() {
    Preferences preferences;
    lockcore::Vault vault = seedVault(preferences, "Work");
    seed(preferences);
    // Attached outside the app, before the model starts, so that the model finds the vault already
    // open.
    platform.tool().attachExternally(vault.path);
    startModel();
    // Until this call the delegate has no model; the first test depends on that.
    delegate.setModel(model_.get());
    return vault;
  }

  AppDelegate delegate;
};

TEST_F(AppDelegateTest, BeforeTheWindowWasShownAQuitNeedsNoLocking) {
  // No setModel call was made, so there is nothing to lock and the answer is immediate.
  EXPECT_EQ(delegate.shouldTerminate(), Reply::now);
  EXPECT_FALSE(AppDelegate::shouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegateTest, TheAnswerComesOnceEveryVaultIsLocked) {
  const lockcore::Vault vault = startWithOpenVault();
  QSignalSpy decided(&delegate, &AppDelegate::terminationDecided);
  QSignalSpy activation(&delegate, &AppDelegate::activationRequested);

  EXPECT_EQ(delegate.shouldTerminate(), Reply::later);
  ASSERT_TRUE(fakes::spinUntil([&] { return decided.count() == 1; }));
  // The first argument of the first emission; true approves the quit.
  EXPECT_TRUE(decided.front().front().toBool());
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
  EXPECT_FALSE(delegate.isTerminating());
  // Activation is requested only when the quit is refused (compare the next test).
  EXPECT_EQ(activation.count(), 0);
  EXPECT_FALSE(model_->alert());
}

TEST_F(AppDelegateTest, AVaultHeldOpenCancelsTheQuitWithQuitFailed) {
  const lockcore::Vault vault = startWithOpenVault();
  // Makes the fake tool's detach of this path fail, so the vault stays attached.
  platform.tool().refuseDetach(vault.path);
  QSignalSpy decided(&delegate, &AppDelegate::terminationDecided);
  QSignalSpy activation(&delegate, &AppDelegate::activationRequested);

  EXPECT_EQ(delegate.shouldTerminate(), Reply::later);
  ASSERT_TRUE(fakes::spinUntil([&] { return decided.count() == 1; }));
  EXPECT_FALSE(decided.front().front().toBool());
  EXPECT_EQ(model_->alert(), TextKey::quitFailed);
  EXPECT_EQ(activation.count(), 1);
  EXPECT_TRUE(platform.tool().isAttached(vault.path));
  EXPECT_FALSE(delegate.isTerminating());

  // Once the file is closed, the next quit goes through.
  platform.tool().refuseDetach(vault.path, false);
  // A refused quit leaves nothing behind that would block the next request.
  EXPECT_EQ(delegate.shouldTerminate(), Reply::later);
  ASSERT_TRUE(fakes::spinUntil([&] { return decided.count() == 2; }));
  EXPECT_TRUE(decided.back().front().toBool());
}

TEST_F(AppDelegateTest, ASecondRequestWhileTheFirstRunsIsRefused) {
  startWithOpenVault();
  QSignalSpy decided(&delegate, &AppDelegate::terminationDecided);
  // The next "detach" call in the fake tool waits at this gate until release().
  const auto gate = platform.tool().holdNext("detach");

  EXPECT_EQ(delegate.shouldTerminate(), Reply::later);
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  EXPECT_TRUE(delegate.isTerminating());
  // A request arriving while one is in flight is cancelled at once, without a later answer.
  EXPECT_EQ(delegate.shouldTerminate(), Reply::cancel);

  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return decided.count() == 1; }));
  EXPECT_TRUE(decided.front().front().toBool());
  fakes::drainEvents();
  // After the events are drained the count is still 1, so the cancelled request emitted no
  // decision of its own.
  EXPECT_EQ(decided.count(), 1);
}

TEST_F(AppDelegateTest, AQuitDuringAVaultOperationIsCancelled) {
  const lockcore::Vault vault = startWithOpenVault();
  QSignalSpy decided(&delegate, &AppDelegate::terminationDecided);
  const auto gate = platform.tool().holdNext("detach");
  // The lock runs in the background and is held inside its detach.
  fakes::Running<bool> locking(model_->lock(vault));
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));

  EXPECT_EQ(delegate.shouldTerminate(), Reply::later);
  ASSERT_TRUE(fakes::spinUntil([&] { return decided.count() == 1; }));
  EXPECT_FALSE(decided.front().front().toBool());
  EXPECT_EQ(model_->alert(), TextKey::quitFailed);

  gate->release();
  // The refused quit did not disturb the lock already running, which still succeeds.
  EXPECT_TRUE(locking.result());
}

}  // namespace
}  // namespace corvina
