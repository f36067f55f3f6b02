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

// A task that has been started; its outcome is kept once it ends.
template <class T>
class Running {
public:
  explicit Running(QCoro::Task<T> task) : state_(std::make_shared<State>()) { collect(std::move(task), state_); }

  bool done() const noexcept { return state_->done; }

  // Runs the event loop until the task ended; its value, or its exception rethrown.
  T result(std::chrono::milliseconds timeout = 20s) {
    if (!spinUntil([this] { return done(); }, timeout)) throw std::runtime_error("the task did not finish");
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
  }

private:
  struct State {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
  };

  static QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<State> state) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        state->value.emplace(co_await task);
      }
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
  }

  std::shared_ptr<State> state_;
};

// Starts nothing new: waits for a task to end and hands back its result.
template <class T>
T finish(QCoro::Task<T> task, std::chrono::milliseconds timeout = 20s) {
  return Running<T>(std::move(task)).result(timeout);
}

}  // namespace corvina::fakes
