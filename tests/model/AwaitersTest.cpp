// The ways the model's coroutines suspend: where each resumes, and that none resumes once the
// object it is bound to has been destroyed.

#include "model/Continuation.h"
#include "model/LifetimeBound.h"

#include "fakes/EventLoop.h"
#include "fakes/FakeTimerSource.h"
#include "fakes/Gate.h"

#include <QObject>
#include <QThread>
#include <QThreadPool>
#ifndef Q_MOC_RUN
#include <qcoro/qcorosignal.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace corvina {
namespace {

// Fires when the test says so; a task awaiting it ends with the value fired.
class Trigger : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

signals:
  void fired(int value);
};

// What a coroutine under test saw once it continued.
struct Trace {
  // Tests poll this flag in spin loops, so it is atomic, and record() sets it last, after value
  // and resumedOn.
  std::atomic<bool> resumed = false;
  // Compared with owner->thread() to check on which thread the coroutine continued.
  QThread* resumedOn = nullptr;
  int value = 0;
  // Stays empty unless awaitFailingWorker caught an exception from the work.
  std::string error;
};

// Ends with the argument of the next fired emission; this is the inner task handed to bound() in
// awaitBound.
QCoro::Task<int> firedValue(Trigger* trigger) { co_return co_await qCoro(trigger, &Trigger::fired); }

void record(Trace& trace, int value) {
  trace.value = value;
  trace.resumedOn = QThread::currentThread();
  trace.resumed = true;
}

// Ends without suspending, so the task is already finished by the time bound() awaits it.
QCoro::Task<int> seven() { co_return 7; }

// Marks, as a coroutine's local, that its frame has been destroyed.
class Sentinel {
public:
  // The test keeps its own shared_ptr to the flag and reads it after the frame that held the
  // Sentinel has been destroyed.
  explicit Sentinel(std::shared_ptr<bool> gone) : gone_(std::move(gone)) {}
  // Not copyable, so exactly one destructor sets the flag for each frame.
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  // Runs when the frame holding it is destroyed, whether the coroutine finished or was dropped
  // while suspended.
  ~Sentinel() { *gone_ = true; }

private:
  std::shared_ptr<bool> gone_;
};

// Inner task of awaitNested: waits for the next fired emission, ignores its value and ends with 5,
// and its Sentinel reports through innerGone.
QCoro::Task<int> signalled(Trigger* trigger, std::shared_ptr<bool> gone) {
  const Sentinel sentinel(std::move(gone));
  co_await nextSignal(trigger, &Trigger::fired);
  co_return 5;
}

QCoro::Task<> awaitNested(QObject* context, Trigger* trigger, std::shared_ptr<Trace> trace,
                          std::shared_ptr<bool> outerGone, std::shared_ptr<bool> innerGone) {
  const Sentinel sentinel(std::move(outerGone));
  // Yields the 5 that signalled ends with, not the value the trigger fired.
  const int value = co_await nested(context, signalled(trigger, std::move(innerGone)));
  record(*trace, value);
}

QCoro::Task<> awaitTimedWait(QObject* context, TimerSource* timers, std::shared_ptr<Trace> trace,
                             std::shared_ptr<bool> gone) {
  const Sentinel sentinel(std::move(gone));
  // Registers a 10 ms sleep with the given TimerSource, so the test moves time itself with the
  // fake's advance().
  co_await TimedWait(context, *timers, std::chrono::milliseconds(10));
  record(*trace, 1);
}

QCoro::Task<> awaitWorker(QObject* context, std::shared_ptr<Trace> trace, std::shared_ptr<fakes::Gate> gate,
                          std::shared_ptr<std::atomic<QThread*>> workedOn) {
  // With a null gate the work returns at once; with a gate, the test waits for entered() and later
  // calls release().
  const auto work = [gate, workedOn] {
    // Records the thread the work ran on, so the test can show it differs from the owner's thread.
    workedOn->store(QThread::currentThread());
    if (gate) gate->pass();
    return 42;
  };
  const int value = co_await onWorker(context, work);
  record(*trace, value);
}

QCoro::Task<> awaitFailingWorker(QObject* context, std::shared_ptr<Trace> trace) {
  // The explicit int return type gives onWorker a value type even though the body only throws.
  const auto work = []() -> int { throw std::runtime_error("the disk is gone"); };
  try {
    // The exception thrown by the work is rethrown here, at the co_await.
    co_await onWorker(context, work);
  } catch (const std::runtime_error& error) {
    trace->error = error.what();
  }
  // Reached after the catch, so resumed becomes true even on failure, with value 0.
  record(*trace, 0);
}

QCoro::Task<> awaitBound(QObject* context, Trigger* trigger, std::shared_ptr<Trace> trace) {
  QCoro::Task<int> fired = firedValue(trigger);
  const int value = co_await bound(context, std::move(fired));
  record(*trace, value);
}

QCoro::Task<> awaitBoundFinished(QObject* context, std::shared_ptr<Trace> trace) {
  QCoro::Task<int> finished = seven();
  const int value = co_await bound(context, std::move(finished));
  record(*trace, value);
}

// No context object is passed here; only the trigger's lifetime governs whether this resumes.
QCoro::Task<> awaitSignal(Trigger* trigger, std::shared_ptr<Trace> trace) {
  co_await nextSignal(trigger, &Trigger::fired);
  record(*trace, 1);
}

QCoro::Task<> awaitAnswer(std::optional<Continuation<int>>& slot, std::shared_ptr<Trace> trace,
                          std::shared_ptr<bool> heldWhenAnnounced) {
  // Checks whether suspendInto has already filled the slot by the time it calls announce.
  const auto announce = [&slot, heldWhenAnnounced] { *heldWhenAnnounced = slot.has_value(); };
  // The continuation is stored in the caller's slot, which must outlive the suspension; the
  // resumed value is the one later passed to resume().
  const int value = co_await suspendInto(slot, announce);
  record(*trace, value);
}

class AwaitersTest : public ::testing::Test {
protected:
  // A core application must exist before Qt objects are created and events are processed.
  AwaitersTest() { fakes::ensureCoreApplication(); }

  std::shared_ptr<Trace> trace = std::make_shared<Trace>();
  // The context the coroutines are bound to; tests reset it midway to show that suspended
  // coroutines are dropped.
  std::unique_ptr<QObject> owner = std::make_unique<QObject>();
};

TEST_F(AwaitersTest, WorkRunsOffTheOwnersThreadAndTheCoroutineContinuesOnIt) {
  const auto workedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
  // The returned task is discarded; the call runs the coroutine up to its first suspension.
  awaitWorker(owner.get(), trace, nullptr, workedOn);
  ASSERT_TRUE(fakes::spinUntil([&] { return trace->resumed.load(); }));
  EXPECT_EQ(trace->value, 42);
  EXPECT_EQ(trace->resumedOn, owner->thread());
  EXPECT_NE(workedOn->load(), owner->thread());

  // What the work throws reaches the coroutine on the owner's thread as well.
  const auto failed = std::make_shared<Trace>();
  awaitFailingWorker(owner.get(), failed);
  ASSERT_TRUE(fakes::spinUntil([&] { return failed->resumed.load(); }));
  EXPECT_EQ(failed->error, "the disk is gone");
  EXPECT_EQ(failed->resumedOn, owner->thread());
}

TEST_F(AwaitersTest, WorkThatEndsAfterItsOwnerIsGoneResumesNothing) {
  const auto gate = std::make_shared<fakes::Gate>();
  const auto workedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
  awaitWorker(owner.get(), trace, gate, workedOn);
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));

  // The owner is destroyed while the work is still held at the gate.
  owner.reset();
  gate->release();
  // Waiting for the pool ensures the work has returned, so any resumption it posted is already
  // queued before the events are drained.
  QThreadPool::globalInstance()->waitForDone();
  fakes::drainEvents();
  EXPECT_FALSE(trace->resumed);
}

TEST_F(AwaitersTest, ABoundTaskResumesWithItsValueOnlyWhileTheOwnerLives) {
  Trigger trigger;
  awaitBound(owner.get(), &trigger, trace);
  // A turn of the event loop without an emission must not resume the bound task.
  fakes::drainEvents();
  EXPECT_FALSE(trace->resumed);
  emit trigger.fired(5);
  ASSERT_TRUE(fakes::spinUntil([&] { return trace->resumed.load(); }));
  EXPECT_EQ(trace->value, 5);
  EXPECT_EQ(trace->resumedOn, owner->thread());

  const auto orphaned = std::make_shared<Trace>();
  awaitBound(owner.get(), &trigger, orphaned);
  owner.reset();
  // The emission still ends the inner firedValue task, but the owner is gone, so awaitBound does
  // not continue.
  emit trigger.fired(6);
  fakes::drainEvents();
  EXPECT_FALSE(orphaned->resumed);
}

TEST_F(AwaitersTest, ABoundTaskThatHasAlreadyEndedContinuesAtOnce) {
  // The inner task has already ended, so the coroutine resumes synchronously inside this call.
  awaitBoundFinished(owner.get(), trace);
  EXPECT_TRUE(trace->resumed);  // without a turn of the event loop
  EXPECT_EQ(trace->value, 7);
}

TEST_F(AwaitersTest, ANestedTaskResumesItsAwaiterWhileTheOwnerLivesAndGoesWithItOtherwise) {
  // The trigger is a child of owner, so owner.reset() below deletes the trigger as well.
  auto* trigger = new Trigger(owner.get());
  const auto outerGone = std::make_shared<bool>(false);
  const auto innerGone = std::make_shared<bool>(false);
  awaitNested(owner.get(), trigger, trace, outerGone, innerGone);
  // The 0 is ignored: signalled ends with 5.
  emit trigger->fired(0);
  ASSERT_TRUE(fakes::spinUntil([&] { return trace->resumed.load(); }));
  EXPECT_EQ(trace->value, 5);
  EXPECT_TRUE(*outerGone && *innerGone);

  // Both suspended as the owner goes: both frames are destroyed, their locals with them.
  const auto orphaned = std::make_shared<Trace>();
  const auto orphanedOuterGone = std::make_shared<bool>(false);
  const auto orphanedInnerGone = std::make_shared<bool>(false);
  awaitNested(owner.get(), trigger, orphaned, orphanedOuterGone, orphanedInnerGone);
  // Destroying the owner destroys both suspended frames synchronously, which is checked before the
  // events are drained.
  owner.reset();
  EXPECT_TRUE(*orphanedOuterGone);
  EXPECT_TRUE(*orphanedInnerGone);
  fakes::drainEvents();
  EXPECT_FALSE(orphaned->resumed);
}

TEST_F(AwaitersTest, ATimedWaitResumesAfterItsIntervalOrGoesWithItsOwner) {
  fakes::FakeTimerSource timers;
  const auto gone = std::make_shared<bool>(false);
  awaitTimedWait(owner.get(), &timers, trace, gone);
  // Nine ms is one short of the interval.
  timers.advance(std::chrono::milliseconds(9));
  EXPECT_FALSE(trace->resumed);
  timers.advance(std::chrono::milliseconds(1));
  // The resumption happens inside advance(), without a turn of the event loop.
  EXPECT_TRUE(trace->resumed);
  EXPECT_TRUE(*gone);

  const auto orphaned = std::make_shared<Trace>();
  const auto orphanedGone = std::make_shared<bool>(false);
  awaitTimedWait(owner.get(), &timers, orphaned, orphanedGone);
  owner.reset();
  EXPECT_TRUE(*orphanedGone);
  // The owner's destruction also withdrew its sleep from the timer source.
  EXPECT_EQ(timers.pendingSleeps(), 0U);
  timers.advance(std::chrono::milliseconds(10));
  EXPECT_FALSE(orphaned->resumed);
}

TEST_F(AwaitersTest, ASignalResumesOnALaterTurnAndNotOnceItsObjectIsGone) {
  auto trigger = std::make_unique<Trigger>();
  awaitSignal(trigger.get(), trace);
  emit trigger->fired(1);
  // The emission only queues the resumption; the drain below runs it.
  EXPECT_FALSE(trace->resumed);  // the emitter finishes its own step first
  fakes::drainEvents();
  EXPECT_TRUE(trace->resumed);

  const auto orphaned = std::make_shared<Trace>();
  awaitSignal(trigger.get(), orphaned);
  emit trigger->fired(2);
  // The object is destroyed after emitting but before the queued resumption runs, so that
  // resumption is dropped.
  trigger.reset();
  fakes::drainEvents();
  EXPECT_FALSE(orphaned->resumed);
}

TEST_F(AwaitersTest, AnAnsweredContinuationResumesOnceOnALaterTurnOfItsOwnersThread) {
  std::optional<Continuation<int>> slot;
  const auto heldWhenAnnounced = std::make_shared<bool>(false);
  awaitAnswer(slot, trace, heldWhenAnnounced);
  // The slot is filled synchronously, during the call to awaitAnswer.
  ASSERT_TRUE(slot.has_value());
  EXPECT_TRUE(*heldWhenAnnounced);  // the request is announced once it can be answered

  // The exchange leaves slot empty and moves the continuation out to answer.
  Continuation<int> answer = std::move(*std::exchange(slot, std::nullopt));
  // Answered from another thread, as a worker might; the coroutine continues on its owner's.
  std::thread([&answer, this] { std::move(answer).resume(owner.get(), 9); }).join();
  EXPECT_FALSE(trace->resumed);
  ASSERT_TRUE(fakes::spinUntil([&] { return trace->resumed.load(); }));
  EXPECT_EQ(trace->value, 9);
  EXPECT_EQ(trace->resumedOn, owner->thread());

  // Taken once, it cannot be answered again.
  trace->resumed = false;
  // answer was consumed by the first resume, so this call must change nothing.
  std::move(answer).resume(owner.get(), 10);
  fakes::drainEvents();
  EXPECT_FALSE(trace->resumed);
  EXPECT_EQ(trace->value, 9);
}

TEST_F(AwaitersTest, AContinuationAnsweredAsItsOwnerGoesResumesNothing) {
  std::optional<Continuation<int>> slot;
  awaitAnswer(slot, trace, std::make_shared<bool>());
  ASSERT_TRUE(slot.has_value());

  // The answer is posted, but the owner is destroyed before the event loop can deliver it.
  std::move(*slot).resume(owner.get(), 3);
  owner.reset();
  fakes::drainEvents();
  EXPECT_FALSE(trace->resumed);
}

}  // namespace
}  // namespace corvina

#include "AwaitersTest.moc"
