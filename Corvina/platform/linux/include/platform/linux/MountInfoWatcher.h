#pragma once

#include "platform/MountTableWatcher.h"

#include "TessaryBase/UniqueFd.h"

#include <QSocketNotifier>

#include <memory>
#include <string>

namespace corvina {

// Watches a mountinfo file of /proc: the kernel marks it with POLLPRI whenever a mount or an
// unmount changes the mount namespace. Without the file, nothing is ever announced.
class MountInfoWatcher final : public MountTableWatcher {
  Q_OBJECT

public:
  explicit MountInfoWatcher(const std::string& mountInfo = "/proc/self/mountinfo", QObject* parent = nullptr);
  ~MountInfoWatcher() override;

  MountInfoWatcher(const MountInfoWatcher&) = delete;
  MountInfoWatcher& operator=(const MountInfoWatcher&) = delete;

  bool watching() const noexcept { return notifier_ != nullptr; }

private:
  tessarybase::UniqueFd file_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace corvina
