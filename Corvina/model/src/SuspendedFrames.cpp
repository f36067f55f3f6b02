#include "model/SuspendedFrames.h"

#include <utility>

namespace corvina {
namespace {

SuspendedFrames* framesOf(QObject* context) {
  return context->findChild<SuspendedFrames*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

SuspendedFrames::SuspendedFrames(QObject* context) : QObject(context) {}

SuspendedFrames::~SuspendedFrames() {
  // A frame's locals may end tasks that record or forget frames of their own: take the list first.
  const std::vector<Frame> frames = std::exchange(frames_, {});
  for (const Frame& frame : frames) frame.release(frame.handle);
}

void SuspendedFrames::add(QObject* context, std::coroutine_handle<> frame, Release release) {
  SuspendedFrames* frames = framesOf(context);
  // A child of the context, destroyed with it.
  if (frames == nullptr) frames = new SuspendedFrames(context);
  frames->frames_.push_back(Frame{frame, release});
}

void SuspendedFrames::remove(QObject* context, std::coroutine_handle<> frame) noexcept {
  SuspendedFrames* frames = framesOf(context);
  if (frames == nullptr) return;
  std::erase_if(frames->frames_, [frame](const Frame& recorded) { return recorded.handle == frame; });
}

}  // namespace corvina
