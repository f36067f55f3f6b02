#include "platform/linux/ProgramRunWatch.h"

#include "logging/Logging.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace corvina {

namespace {

// A replaced file drops a link (IN_ATTRIB) and the new one is not watched yet; IN_IGNORED comes
// with every watch that ends.
constexpr std::uint32_t kEvents = IN_OPEN | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}  // namespace

ProgramRunWatch::ProgramRunWatch(std::vector<std::string> files) : files_(std::move(files)) {
  if (files_.empty()) return;
  inotify_ = tessarybase::UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  watching_ = watchAll();
  if (!watching_) logUnwatched();
}

void ProgramRunWatch::logUnwatched() {
  qCWarning(tessaryPlatform) << "cannot watch the restricted programs for runs (" << std::strerror(errno)
                             << "): every listing checks the program of every process";
}

bool ProgramRunWatch::watchAll() const {
  // Watching a file again is harmless: inotify keeps one watch per file.
  return inotify_ && std::ranges::all_of(files_, [this](const std::string& file) {
           return ::inotify_add_watch(inotify_.get(), file.c_str(), kEvents) >= 0;
         });
}

bool ProgramRunWatch::takeRuns() {
  if (files_.empty()) return false;
  const bool wasWatching = watching_;
  bool reported = false;
  alignas(inotify_event) std::array<char, 4096> buffer;
  for (;;) {
    if (!inotify_) break;
    const ssize_t count = ::read(inotify_.get(), buffer.data(), buffer.size());
    if (count > 0) {
      reported = true;
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // EAGAIN: all read. Anything else (the queue overflowed is an event, not an error) leaves
    // the files unwatched, and every call says yes.
    if (count < 0 && errno != EAGAIN) watching_ = false;
    break;
  }
  // A file replaced meanwhile is watched again at its path; until that works, every call says yes.
  if (reported || !watching_) watching_ = watchAll();
  // Once when it stops: a file missing for good is not reported at every listing.
  if (wasWatching && !watching_) logUnwatched();
  return reported || !wasWatching || !watching_;
}

}  // namespace corvina
