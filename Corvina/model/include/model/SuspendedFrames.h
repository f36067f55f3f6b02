#pragma once

#include <QObject>

#include <coroutine>
#include <vector>

namespace corvina {

// The coroutines suspended on one object through the model's awaiters (LifetimeBound.h). They
// never resume once the object is gone, so they are destroyed with it, and their locals (a
// Secret among them) with them. A coroutine whose task someone still holds is left to that
// holder: its task destroys the coroutine when the holder lets it go.
class SuspendedFrames final : public QObject {
  Q_OBJECT

public:
  // Lets go of a coroutine that will never resume.
  using Release = void (*)(std::coroutine_handle<>);

  // How to let go of a coroutine with this promise: a QCoro task is destroyed unless its task is
  // still held (then that task destroys it); any other coroutine is left as it is.
  template <class Promise>
  static Release releaseOf() noexcept {
    if constexpr (requires(Promise& promise) { promise.setDestroyHandle(); }) {
      return [](std::coroutine_handle<> frame) {
        const auto task = std::coroutine_handle<Promise>::from_address(frame.address());
        if (task.promise().setDestroyHandle()) task.destroy();
      };
    } else {
      return [](std::coroutine_handle<>) {};
    }
  }

  ~SuspendedFrames() override;

  // Records a coroutine suspended on context until it resumes. On context's thread only.
  static void add(QObject* context, std::coroutine_handle<> frame, Release release);
  template <class Promise>
  static void add(QObject* context, std::coroutine_handle<Promise> frame) {
    add(context, frame, releaseOf<Promise>());
  }

  // Forgets a coroutine of context that is about to resume.
  static void remove(QObject* context, std::coroutine_handle<> frame) noexcept;

private:
  struct Frame {
    std::coroutine_handle<> handle;
    Release release;
  };

  explicit SuspendedFrames(QObject* context);

  std::vector<Frame> frames_;
};

}  // namespace corvina
