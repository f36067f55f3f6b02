#pragma once

#include "platform/ApplicationCatalog.h"
#include "platform/FileViewer.h"
#include "platform/IdleClock.h"
#include "platform/LoginStart.h"
#include "platform/MountTableWatcher.h"
#include "platform/Notifier.h"
#include "platform/SecurityProbe.h"
#include "platform/ScreenLockWatcher.h"
#include "platform/SecuritySettings.h"
#include "platform/SleepWatcher.h"
#include "platform/TimerSource.h"
#include "platform/VaultHolders.h"
#include "platform/Workspace.h"

#include "LockCore/CommandRunning.h"

#include <memory>
#include <string>

namespace corvina {

// Everything through which the model reaches the desktop and the disk-image tool. The
// application passes the Linux implementations; tests pass fakes.
struct PlatformServices {
  std::shared_ptr<lockcore::CommandRunning> runner;  // runs the disk-image tool
  std::string diskImageToolPath;
  std::unique_ptr<Workspace> workspace;
  std::unique_ptr<ApplicationCatalog> catalog;
  std::unique_ptr<IdleClock> idleClock;
  std::unique_ptr<SleepWatcher> sleepWatcher;
  std::unique_ptr<FileViewer> fileViewer;
  std::unique_ptr<TimerSource> timers;
  std::unique_ptr<MountTableWatcher> mountWatcher;  // none: every tick lists the attached vaults
  std::unique_ptr<SecurityProbe> securityProbe;
  std::unique_ptr<SecuritySettings> securitySettings;  // none: the desktop has none to open
  std::unique_ptr<ScreenLockWatcher> screenLockWatcher;
  std::unique_ptr<LoginStart> loginStart;
  std::shared_ptr<VaultHolders> vaultHolders;  // shared with the worker threads that ask it
  std::unique_ptr<Notifier> notifier;          // taken by the application, not the model
};

}  // namespace corvina
