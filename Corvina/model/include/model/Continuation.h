#pragma once

#include "model/SuspendedFrames.h"

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace corvina {

// A coroutine suspended until someone hands it one value. Move-only: whoever takes it out of
// its slot is the only one who can resume it, so it resumes at most once. One that can no longer
// be resumed (dropped unanswered, or answered as its context goes) is let go of, so its locals
// are destroyed.
template <class T>
class Continuation {
public:
  Continuation(std::coroutine_handle<> handle, SuspendedFrames::Release release, std::optional<T>* answer) noexcept
      : handle_(handle), release_(release), answer_(answer) {}

  Continuation(Continuation&& other) noexcept
      : handle_(std::exchange(other.handle_, {})),
        release_(other.release_),
        answer_(std::exchange(other.answer_, nullptr)) {}
  Continuation& operator=(Continuation&& other) noexcept {
    if (this == &other) return *this;
    letGo();
    handle_ = std::exchange(other.handle_, {});
    release_ = other.release_;
    answer_ = std::exchange(other.answer_, nullptr);
    return *this;
  }
  Continuation(const Continuation&) = delete;
  Continuation& operator=(const Continuation&) = delete;
  ~Continuation() { letGo(); }

  // The coroutine continues on a later turn of the context's event loop, so the caller finishes
  // its own step first; it never continues once the context has been destroyed.
  void resume(QObject* context, T value) && {
    if (!handle_) return;
    *answer_ = std::move(value);
    // Held by the queued call: destroyed unrun when the context goes first, it lets go then.
    const auto pending = std::make_shared<Continuation>(std::move(*this));
    QMetaObject::invokeMethod(
        context, [pending] { std::exchange(pending->handle_, {}).resume(); }, Qt::QueuedConnection);
  }

private:
  void letGo() noexcept {
    if (const std::coroutine_handle<> handle = std::exchange(handle_, {})) release_(handle);
  }

  std::coroutine_handle<> handle_;
  SuspendedFrames::Release release_;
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

  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> awaiting) {
    slot_.emplace(awaiting, SuspendedFrames::releaseOf<Promise>(), &answer_);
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
