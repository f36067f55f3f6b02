#pragma once

// Ways for the model's coroutines to suspend that never resume them once the model is gone.
// A coroutine suspended here when its context object is destroyed simply stays suspended: no
// step of it runs against a dead object. Everything resumes on the context's (main) thread.
//
// g++ 12 destroys a lambda written inside a co_await expression twice, so callers name their
// work first: `const auto work = [...] {...}; co_await onWorker(this, work);`.

#include "logging/FailureLog.h"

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

#include <coroutine>
#include <exception>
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

  void await_suspend(std::coroutine_handle<> awaiting) {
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
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, awaiting] {
      watcher->deleteLater();
      awaiting.resume();
    });
    watcher->setFuture(future_);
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
  SucceedsOnWorker(QObject* context, LoggingCategory category, const char* action, const std::string& subject,
                   Work work)
      : call_(context, std::move(work)), category_(category), action_(action), subject_(subject) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) { call_.await_suspend(awaiting); }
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
// while the context still exists. A task that is already finished continues at once.
template <class T>
class BoundTask {
public:
  BoundTask(QObject* context, QCoro::Task<T> task) : context_(context), task_(std::move(task)) {}

  bool await_ready() const noexcept { return false; }

  bool await_suspend(std::coroutine_handle<> awaiting) {
    relay(std::move(task_), QPointer<QObject>(context_), awaiting, this);
    suspending_ = false;
    return !finished_;
  }

  T await_resume() { return outcome_.take(); }

private:
  static QCoro::Task<> relay(QCoro::Task<T> task, QPointer<QObject> context, std::coroutine_handle<> awaiting,
                             BoundTask* awaiter) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        awaiter->outcome_.value.emplace(co_await task);
      }
    } catch (...) {
      awaiter->outcome_.error = std::current_exception();
    }
    awaiter->finished_ = true;
    // Still inside await_suspend: it tells the coroutine not to suspend at all.
    if (!awaiter->suspending_ && context) awaiting.resume();
  }

  QObject* context_;
  QCoro::Task<T> task_;
  detail::Outcome<T> outcome_;
  bool suspending_ = true;
  bool finished_ = false;
};

template <class T>
BoundTask<T> bound(QObject* context, QCoro::Task<T> task) {
  return BoundTask<T>(context, std::move(task));
}

// Resumes at the next emission of the object's signal, on a later turn of the event loop.
// The connection belongs to the object, so nothing resumes once it has been destroyed.
template <class Object, class Signal>
class NextSignal {
public:
  NextSignal(Object* object, Signal signal) : object_(object), signal_(signal) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    QObject::connect(
        object_, signal_, object_, [awaiting] { awaiting.resume(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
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
