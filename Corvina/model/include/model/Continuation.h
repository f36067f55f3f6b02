#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <optional>
#include <utility>

namespace corvina {

// A coroutine suspended until someone hands it one value. Move-only: whoever takes it out of
// its slot is the only one who can resume it, so it resumes at most once.
template <class T>
class Continuation {
public:
  Continuation(std::coroutine_handle<> handle, std::optional<T>* answer) noexcept : handle_(handle), answer_(answer) {}

  Continuation(Continuation&& other) noexcept
      : handle_(std::exchange(other.handle_, {})), answer_(std::exchange(other.answer_, nullptr)) {}
  Continuation& operator=(Continuation&& other) noexcept {
    handle_ = std::exchange(other.handle_, {});
    answer_ = std::exchange(other.answer_, nullptr);
    return *this;
  }
  Continuation(const Continuation&) = delete;
  Continuation& operator=(const Continuation&) = delete;
  ~Continuation() = default;

  // The coroutine continues on a later turn of the context's event loop, so the caller finishes
  // its own step first; it never continues once the context has been destroyed.
  void resume(QObject* context, T value) && {
    if (!handle_) return;
    *answer_ = std::move(value);
    QMetaObject::invokeMethod(
        context, [handle = std::exchange(handle_, {})] { handle.resume(); }, Qt::QueuedConnection);
  }

private:
  std::coroutine_handle<> handle_;
  std::optional<T>* answer_;
};

// Suspends the awaiting coroutine into slot, then runs onSuspended (which announces that an
// answer is wanted). The slot must be empty.
template <class T, class OnSuspended>
class ContinuationAwaiter {
public:
  ContinuationAwaiter(std::optional<Continuation<T>>& slot, OnSuspended onSuspended)
      : slot_(slot), onSuspended_(std::move(onSuspended)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    slot_.emplace(awaiting, &answer_);
    onSuspended_();
  }

  T await_resume() { return std::move(*answer_); }

private:
  std::optional<Continuation<T>>& slot_;
  OnSuspended onSuspended_;
  std::optional<T> answer_;
};

template <class T, class OnSuspended>
ContinuationAwaiter<T, OnSuspended> suspendInto(std::optional<Continuation<T>>& slot, OnSuspended onSuspended) {
  return ContinuationAwaiter<T, OnSuspended>(slot, std::move(onSuspended));
}

}  // namespace corvina
