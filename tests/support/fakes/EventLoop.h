#pragma once

// Running the Qt event loop from tests: model coroutines resume through it.

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvina::fakes {

using namespace std::chrono_literals;

// Creates a QCoreApplication unless an application object exists. Widget tests create their
// QApplication before anything from here.
void ensureCoreApplication();

// Runs the event loop until the condition holds; false when the timeout came first.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s);

// Handles everything already queued, including events those events queue.
void drainEvents();

// A task that has been started; its outcome is kept once it ends. The task is held, not awaited
// by another coroutine, so one that a destroyed model left suspended is destroyed with this.
template <class T>
class Running {
public:
  explicit Running(QCoro::Task<T> task) : task_(std::move(task)) {}

  bool done() const { return task_.isReady(); }

  // Runs the event loop until the task ended; its value, or its exception rethrown.
  T result(std::chrono::milliseconds timeout = 20s) {
    if (!spinUntil([this] { return done(); }, timeout)) throw std::runtime_error("the task did not finish");
    return task_.operator co_await().await_resume();
  }

private:
  QCoro::Task<T> task_;
};

// Starts nothing new: waits for a task to end and hands back its result.
template <class T>
T finish(QCoro::Task<T> task, std::chrono::milliseconds timeout = 20s) {
  return Running<T>(std::move(task)).result(timeout);
}

}  // namespace corvina::fakes
