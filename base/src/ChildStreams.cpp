#include "ChildStreams.h"

#include "ChildProcess.h"
#include "TessaryBase/SystemError.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace tessarybase::detail {
namespace {

// While alive, a SIGPIPE raised by this thread's writes stays blocked instead of ending the
// process; discardRaised() then takes the pending one away before the old mask returns.
class SigpipeBlock {
public:
  SigpipeBlock() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &sigpipe_, &previousMask_);
  }
  ~SigpipeBlock() { pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr); }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  // Call after a write failed with EPIPE, which raised SIGPIPE for this thread.
  void discardRaised() noexcept {
    if (alreadyPending_) return;
    const timespec noWait{};
    while (sigtimedwait(&sigpipe_, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }

private:
  sigset_t sigpipe_;
  sigset_t previousMask_;
  bool alreadyPending_ = false;
};

void closeInput(UniqueFd& input) {
  if (const int error = input.close(); error != 0) throwErrno(error);
}

// The parent's end only: the child's end of the pipe is a description of its own.
void makeNonBlocking(const UniqueFd& fd) {
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) < 0) throwErrno(errno);
}

// Writes what the pipe takes now; the input is closed once all of it is written, or once the
// child has closed its end (false).
bool writeSome(UniqueFd& input, std::span<const std::uint8_t>& pending, SigpipeBlock& sigpipeBlock) {
  const ssize_t written = ::write(input.get(), pending.data(), pending.size());
  if (written < 0) {
    const int error = errno;
    if (error == EINTR || error == EAGAIN) return true;
    if (error != EPIPE) throwErrno(error);
    sigpipeBlock.discardRaised();
    input.reset();
    return false;
  }
  pending = pending.subspan(static_cast<std::size_t>(written));
  if (pending.empty()) closeInput(input);
  return true;
}

// Reads what is there into the sink; false at end of file.
template <class Sink>
bool readSome(const UniqueFd& fd, Sink sink) {
  std::array<std::uint8_t, 16384> chunk;
  const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
  if (count < 0) {
    if (errno == EINTR) return true;
    throwErrno(errno);
  }
  sink(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(count)));
  return count > 0;
}

}  // namespace

ChildResult exchange(ChildStreams& streams, std::optional<std::span<const std::uint8_t>> input, Deadline deadline,
                     std::size_t errorTailBytes) {
  SigpipeBlock sigpipeBlock;
  std::span<const std::uint8_t> pending = input.value_or(std::span<const std::uint8_t>());
  if (pending.empty()) {
    closeInput(streams.input);
  } else {
    makeNonBlocking(streams.input);
  }

  ChildResult result;
  const auto keepOutput = [&result](std::span<const std::uint8_t> bytes) {
    result.output.insert(result.output.end(), bytes.begin(), bytes.end());
  };
  const auto keepErrorTail = [&result, errorTailBytes](std::span<const std::uint8_t> bytes) {
    std::string& tail = result.errorTail;
    tail.append(bytes.begin(), bytes.end());
    if (tail.size() > errorTailBytes) tail.erase(0, tail.size() - errorTailBytes);
  };
  bool outputOpen = static_cast<bool>(streams.output);
  bool errorsOpen = static_cast<bool>(streams.errors);
  while (streams.input || outputOpen || errorsOpen) {
    // poll(2) skips the negative descriptors of streams that are done.
    std::array<pollfd, 3> watches{pollfd{streams.input ? streams.input.get() : -1, POLLOUT, 0},
                                  pollfd{outputOpen ? streams.output.get() : -1, POLLIN, 0},
                                  pollfd{errorsOpen ? streams.errors.get() : -1, POLLIN, 0}};
    const int ready = ::poll(watches.data(), watches.size(), pollTimeout(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno);
    }
    if (ready == 0) {
      if (std::chrono::steady_clock::now() >= deadline) throwTimedOut();
      continue;
    }
    if (watches[0].revents != 0 && !writeSome(streams.input, pending, sigpipeBlock)) result.inputRefused = true;
    if (watches[1].revents != 0) outputOpen = readSome(streams.output, keepOutput);
    if (watches[2].revents != 0) errorsOpen = readSome(streams.errors, keepErrorTail);
  }
  return result;
}

}  // namespace tessarybase::detail
