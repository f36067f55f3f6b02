#pragma once

#include "fakes/FakeApplicationCatalog.h"
#include "fakes/FakeDiskImageTool.h"
#include "fakes/FakeFileViewer.h"
#include "fakes/FakeIdleClock.h"
#include "fakes/FakeLoginStart.h"
#include "fakes/FakeScreenLockWatcher.h"
#include "fakes/FakeMountTableWatcher.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeSecurityProbe.h"
#include "fakes/FakeSecuritySettings.h"
#include "fakes/FakeSleepWatcher.h"
#include "fakes/FakeTimerSource.h"
#include "fakes/FakeVaultHolders.h"
#include "fakes/FakeWorkspace.h"

#include "platform/PlatformServices.h"

#include <memory>

namespace corvina::fakes {

// One fake of every platform service and the disk-image tool, ready to hand to an AppModel.
// The accessors stay valid while the model that took the services lives. Makes sure a Qt
// application object exists (create a QApplication first in widget tests).
class FakePlatform {
public:
  static inline const std::string kToolPath = "/usr/libexec/tessary/tessary-diskimage";

  explicit FakePlatform(std::string mountRoot = "/fake/Vaults");

  // Hands the services over; call once.
  PlatformServices services();

  FakeDiskImageTool& tool() const noexcept { return *tool_; }
  FakeWorkspace& workspace() const noexcept { return *workspace_; }
  FakeApplicationCatalog& catalog() const noexcept { return *catalog_; }
  FakeIdleClock& idleClock() const noexcept { return *idleClock_; }
  FakeSleepWatcher& sleepWatcher() const noexcept { return *sleepWatcher_; }
  FakeFileViewer& fileViewer() const noexcept { return *fileViewer_; }
  FakeTimerSource& timers() const noexcept { return *timers_; }
  FakeMountTableWatcher& mountWatcher() const noexcept { return *mountWatcher_; }
  FakeSecurityProbe& securityProbe() const noexcept { return *securityProbe_; }
  FakeSecuritySettings& securitySettings() const noexcept { return *securitySettings_; }
  FakeScreenLockWatcher& screenLockWatcher() const noexcept { return *screenLockWatcher_; }
  FakeLoginStart& loginStart() const noexcept { return *loginStart_; }
  FakeVaultHolders& vaultHolders() const noexcept { return *vaultHolders_; }
  FakeNotifier& notifier() const noexcept { return *notifier_; }

  // Opens every gate of the tool and the probe, so no worker stays blocked.
  void releaseAll();

private:
  std::shared_ptr<FakeDiskImageTool> tool_;
  std::unique_ptr<FakeWorkspace> ownedWorkspace_;
  std::unique_ptr<FakeApplicationCatalog> ownedCatalog_;
  std::unique_ptr<FakeIdleClock> ownedIdleClock_;
  std::unique_ptr<FakeSleepWatcher> ownedSleepWatcher_;
  std::unique_ptr<FakeFileViewer> ownedFileViewer_;
  std::unique_ptr<FakeTimerSource> ownedTimers_;
  std::unique_ptr<FakeMountTableWatcher> ownedMountWatcher_;
  std::shared_ptr<FakeSecurityProbe> securityProbe_;
  std::unique_ptr<FakeSecuritySettings> ownedSecuritySettings_;
  std::unique_ptr<FakeScreenLockWatcher> ownedScreenLockWatcher_;
  std::unique_ptr<FakeLoginStart> ownedLoginStart_;
  std::shared_ptr<FakeVaultHolders> vaultHolders_;
  std::unique_ptr<FakeNotifier> ownedNotifier_;
  FakeWorkspace* workspace_;
  FakeApplicationCatalog* catalog_;
  FakeIdleClock* idleClock_;
  FakeSleepWatcher* sleepWatcher_;
  FakeFileViewer* fileViewer_;
  FakeTimerSource* timers_;
  FakeMountTableWatcher* mountWatcher_;
  FakeSecuritySettings* securitySettings_;
  FakeScreenLockWatcher* screenLockWatcher_;
  FakeLoginStart* loginStart_;
  FakeNotifier* notifier_;
};

}  // namespace corvina::fakes
