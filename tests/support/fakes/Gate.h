#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvina::fakes {

// Holds one run of a fake open on its worker thread until the test releases it, so a test can
// order interleavings by hand. Tests wait for entered() while running the event loop, since the
// run may start only after the main thread has handled earlier steps. A run never waits longer
// than a minute, so a test that forgets to release cannot hang the process at exit.
class Gate {
public:
  // The test's side.
  void release();
  bool entered() const;

  // The worker's side: marks the gate entered and waits for the release.
  void pass();

private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

}  // namespace corvina::fakes
