#pragma once

// Ways for the model's coroutines to suspend that never resume them once the model is gone.
// A coroutine suspended here when its context object is destroyed is destroyed with it (see
// SuspendedFrames): no step of it runs against a dead object. Everything resumes on the
// context's (main) thread.
//
// g++ 12 destroys a lambda written inside a co_await expression twice, so callers name their
// work first: `const auto work = [...] {...}; co_await onWorker(this, work);`.

#include "logging/FailureLog.h"
#include "logging/Logging.h"
#include "model/SuspendedFrames.h"

#include "platform/TimerSource.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace corvina {

namespace detail {

// What a blocking call produced: its value or the exception it threw.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;

  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct Outcome<void> {
  std::exception_ptr error;

  void take() const {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

// Runs work on a worker thread of the global pool; the awaiting coroutine resumes on the
// context's thread with work's result, or its exception rethrown. The watcher belongs to the
// context, so the coroutine is never resumed once the context has been destroyed. Whatever work
// needs must be captured by value: it may outlive the context.
template <class Work>
class WorkerCall {
public:
  using Result = std::invoke_result_t<Work&>;

  WorkerCall(QObject* context, Work work) : context_(context), work_(std::move(work)) {}

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    future_ = QtConcurrent::run([work = std::move(work_)]() mutable {
      detail::Outcome<Result> outcome;
      try {
        if constexpr (std::is_void_v<Result>) {
          work();
        } else {
          outcome.value.emplace(work());
        }
      } catch (...) {
        outcome.error = std::current_exception();
      }
      return outcome;
    });
    auto* watcher = new QFutureWatcher<detail::Outcome<Result>>(context_);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, context = context_, awaiting] {
      watcher->deleteLater();
      SuspendedFrames::remove(context, awaiting);
      awaiting.resume();
    });
    watcher->setFuture(future_);
    SuspendedFrames::add(context_, awaiting);
  }

  Result await_resume() { return future_.result().take(); }

private:
  QObject* context_;
  Work work_;
  QFuture<detail::Outcome<Result>> future_;
};

template <class Work>
WorkerCall<Work> onWorker(QObject* context, Work work) {
  return WorkerCall<Work>(context, std::move(work));
}

// Runs work on a worker thread: true when it returned, false when it threw. What it threw is
// logged as a warning of the category: "<action> <subject> failed: <message>". The action is a
// literal and the subject a named string, so that no temporary with a destructor sits in the
// co_await expression (see above).
template <class Work>
class SucceedsOnWorker {
public:
  SucceedsOnWorker(QObject* context, LoggingCategory category, const char* action, std::string subject, Work work)
      : call_(context, std::move(work)), category_(category), action_(action), subject_(std::move(subject)) {}

  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    call_.await_suspend(awaiting);
  }
  bool await_resume() {
    try {
      call_.await_resume();
      return true;
    } catch (...) {
      logFailure(category_, QStringLiteral("%1 %2").arg(QString::fromUtf8(action_), QString::fromStdString(subject_)),
                 std::current_exception());
      return false;
    }
  }

private:
  WorkerCall<Work> call_;
  LoggingCategory category_;
  const char* action_;
  std::string subject_;
};

template <class Work>
SucceedsOnWorker<Work> succeedsOnWorker(QObject* context, LoggingCategory category, const char* action,
                                        const std::string& subject, Work work) {
  return SucceedsOnWorker<Work>(context, category, action, subject, std::move(work));
}

// Awaits a task of another object (a platform service) and resumes the awaiting coroutine only
// while the context still exists. A task that is already finished continues at once. The task
// may end after the awaiting coroutine was destroyed with its context: what they share outlives
// both.
template <class T>
class BoundTask {
public:
  BoundTask(QObject* context, QCoro::Task<T> task)
      : context_(context), task_(std::move(task)), shared_(std::make_shared<Shared>()) {}

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  bool await_suspend(std::coroutine_handle<Promise> awaiting) {
    relay(std::move(task_), QPointer<QObject>(context_), awaiting, shared_);
    shared_->suspending = false;
    if (shared_->finished) return false;
    SuspendedFrames::add(context_, awaiting);
    return true;
  }

  T await_resume() { return shared_->outcome.take(); }

private:
  struct Shared {
    detail::Outcome<T> outcome;
    bool suspending = true;
    bool finished = false;
  };

  static QCoro::Task<> relay(QCoro::Task<T> task, QPointer<QObject> context, std::coroutine_handle<> awaiting,
                             std::shared_ptr<Shared> shared) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        shared->outcome.value.emplace(co_await task);
      }
    } catch (...) {
      shared->outcome.error = std::current_exception();
    }
    shared->finished = true;
    // Still inside await_suspend: it tells the coroutine not to suspend at all.
    if (shared->suspending || !context) co_return;
    SuspendedFrames::remove(context, awaiting);
    awaiting.resume();
  }

  QObject* context_;
  QCoro::Task<T> task_;
  std::shared_ptr<Shared> shared_;
};

template <class T>
BoundTask<T> bound(QObject* context, QCoro::Task<T> task) {
  return BoundTask<T>(context, std::move(task));
}

// Awaits another task of the context, or of an object destroyed with it. The awaiting coroutine
// is recorded on the context like any other suspension, so when the context goes both are
// destroyed, neither left waiting for the other. The awaited task must not outlive the context:
// once the awaiting coroutine is gone, nothing may resume it.
template <class T>
class NestedTask {
public:
  NestedTask(QObject* context, QCoro::Task<T> task) : context_(context), task_(std::move(task)) {}

  bool await_ready() const noexcept { return task_.isReady(); }

  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    SuspendedFrames::add(context_, awaiting);
    awaiting_ = awaiting;
    task_.operator co_await().await_suspend(awaiting);
  }

  T await_resume() {
    if (awaiting_) SuspendedFrames::remove(context_, awaiting_);
    return task_.operator co_await().await_resume();
  }

private:
  QObject* context_;
  QCoro::Task<T> task_;
  std::coroutine_handle<> awaiting_;
};

template <class T>
NestedTask<T> nested(QObject* context, QCoro::Task<T> task) {
  return NestedTask<T>(context, std::move(task));
}

// Resumes after a fixed wait through the timer source. The wait ends with the context, so a
// coroutine suspended here when the context goes leaves nothing behind.
class TimedWait {
public:
  TimedWait(QObject* context, TimerSource& timers, std::chrono::milliseconds interval)
      : context_(context), timers_(timers), interval_(interval) {}

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    SuspendedFrames::add(context_, awaiting);
    timers_.startOnce(interval_, context_, [context = context_, awaiting] {
      SuspendedFrames::remove(context, awaiting);
      awaiting.resume();
    });
  }

  void await_resume() const noexcept {}

private:
  QObject* context_;
  TimerSource& timers_;
  std::chrono::milliseconds interval_;
};

// Resumes at the next emission of the object's signal, on a later turn of the event loop.
// The connection belongs to the object, so nothing resumes once it has been destroyed.
template <class Object, class Signal>
class NextSignal {
public:
  NextSignal(Object* object, Signal signal) : object_(object), signal_(signal) {}

  bool await_ready() const noexcept { return false; }

  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    QObject::connect(
        object_, signal_, object_,
        [object = object_, awaiting] {
          SuspendedFrames::remove(object, awaiting);
          awaiting.resume();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    SuspendedFrames::add(object_, awaiting);
  }

  void await_resume() const noexcept {}

private:
  Object* object_;
  Signal signal_;
};

template <class Object, class Signal>
NextSignal<Object, Signal> nextSignal(Object* object, Signal signal) {
  return NextSignal<Object, Signal>(object, signal);
}

}  // namespace corvina
