#include "platform/linux/MountInfoWatcher.h"

#include "logging/Logging.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace corvina {

MountInfoWatcher::MountInfoWatcher(const std::string& mountInfo, QObject* parent)
    : MountTableWatcher(parent), file_(::open(mountInfo.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (!file_) {
    qCWarning(tessaryPlatform) << "cannot watch the mount table" << mountInfo.c_str() << ":" << std::strerror(errno);
    return;
  }
  // The kernel reports a change once to each poll after it, without the file being read again.
  notifier_ = std::make_unique<QSocketNotifier>(file_.get(), QSocketNotifier::Exception);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &MountTableWatcher::changed);
}

MountInfoWatcher::~MountInfoWatcher() = default;

}  // namespace corvina
