/*
 * Builds one fake of each platform service and hands them to the model through services(). Most
 * fakes are held twice: once by a unique_ptr that services() moves into the model, and once by a
 * raw pointer that the accessors keep using afterwards. The tool, the probe and the vault holders
 * sit in shared_ptrs instead, so the test and the model each keep them alive. releaseAll() reaches
 * the tool and the probe through those shared pointers even after the handover.
 */
#include "fakes/FakePlatform.h"

#include "fakes/EventLoop.h"

namespace corvina::fakes {

// Each raw pointer is declared after the owned pointer it copies, so get() reads an object that
// already exists.
FakePlatform::FakePlatform(std::string mountRoot)
    : tool_(std::make_shared<FakeDiskImageTool>(std::move(mountRoot))),
      ownedWorkspace_(std::make_unique<FakeWorkspace>()),
      ownedCatalog_(std::make_unique<FakeApplicationCatalog>()),
      ownedIdleClock_(std::make_unique<FakeIdleClock>()),
      ownedSleepWatcher_(std::make_unique<FakeSleepWatcher>()),
      ownedFileViewer_(std::make_unique<FakeFileViewer>()),
      ownedTimers_(std::make_unique<FakeTimerSource>()),
      ownedMountWatcher_(std::make_unique<FakeMountTableWatcher>()),
      securityProbe_(std::make_shared<FakeSecurityProbe>()),
      ownedSecuritySettings_(std::make_unique<FakeSecuritySettings>()),
      ownedScreenLockWatcher_(std::make_unique<FakeScreenLockWatcher>()),
      ownedLoginStart_(std::make_unique<FakeLoginStart>()),
      vaultHolders_(std::make_shared<FakeVaultHolders>()),
      ownedNotifier_(std::make_unique<FakeNotifier>()),
      workspace_(ownedWorkspace_.get()),
      catalog_(ownedCatalog_.get()),
      idleClock_(ownedIdleClock_.get()),
      sleepWatcher_(ownedSleepWatcher_.get()),
      fileViewer_(ownedFileViewer_.get()),
      timers_(ownedTimers_.get()),
      mountWatcher_(ownedMountWatcher_.get()),
      securitySettings_(ownedSecuritySettings_.get()),
      screenLockWatcher_(ownedScreenLockWatcher_.get()),
      loginStart_(ownedLoginStart_.get()),
      notifier_(ownedNotifier_.get()) {
  ensureCoreApplication();
}

// Moving out leaves the owned unique_ptrs null, so a second call would hand over null services.
// The raw accessors still point at the objects the model now owns.
PlatformServices FakePlatform::services() {
  // The probe is shared with the model, which keeps it alive for calls still running.
  struct SharedProbe final : SecurityProbe {
    // The wrapper keeps its own shared_ptr, so the probe outlives the FakePlatform for as long as
    // the model holds it.
    explicit SharedProbe(std::shared_ptr<FakeSecurityProbe> probe) : probe_(std::move(probe)) {}
    lockcore::TextKey inspect(lockcore::TextKey item) override { return probe_->inspect(item); }
    std::shared_ptr<FakeSecurityProbe> probe_;
  };
  return PlatformServices{
      .runner = tool_,
      .diskImageToolPath = kToolPath,
      .workspace = std::move(ownedWorkspace_),
      .catalog = std::move(ownedCatalog_),
      .idleClock = std::move(ownedIdleClock_),
      .sleepWatcher = std::move(ownedSleepWatcher_),
      .fileViewer = std::move(ownedFileViewer_),
      .timers = std::move(ownedTimers_),
      .mountWatcher = std::move(ownedMountWatcher_),
      .securityProbe = std::make_unique<SharedProbe>(securityProbe_),
      .securitySettings = std::move(ownedSecuritySettings_),
      .screenLockWatcher = std::move(ownedScreenLockWatcher_),
      .loginStart = std::move(ownedLoginStart_),
      .vaultHolders = vaultHolders_,
      .notifier = std::move(ownedNotifier_),
  };
}

// Opens gates still held by workers, so teardown does not wait out a gate's timeout.
void FakePlatform::releaseAll() {
  tool_->releaseAll();
  securityProbe_->releaseAll();
}

}  // namespace corvina::fakes
