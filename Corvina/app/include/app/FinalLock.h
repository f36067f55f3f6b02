#pragma once

#include "LockCore/VaultService.h"
#include "TessaryBase/ImagePath.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace corvina {

// The last lock, for a process that ends some other way than a quit that locked everything:
// Qt ending it when the display goes, a fatal error, an exception nobody caught. Locks the saved
// vaults, as a quit would, and nothing else: an image attached by someone else, another session
// of Tessary for one, is theirs. It runs synchronously on the calling thread, with no event loop
// and no window, so it may run from an exit handler or a message handler. Runs at most once,
// never once disarmed, and never longer than the bound: at the bound the process ends without
// waiting for the tool. Safe to call from any thread.
class FinalLock {
public:
  FinalLock(lockcore::VaultService service, std::chrono::milliseconds bound);

  FinalLock(const FinalLock&) = delete;
  FinalLock& operator=(const FinalLock&) = delete;

  // The saved vaults' images, kept current as the list changes.
  void setVaults(std::vector<tessarybase::ImagePath> images);

  // A quit has locked everything: nothing is left to do at the end.
  void disarm() noexcept;

  void run() noexcept;

private:
  enum class State : std::uint8_t { armed, disarmed, spent };

  void lock(const std::vector<tessarybase::ImagePath>& images) const;

  const lockcore::VaultService service_;
  const std::chrono::milliseconds bound_;
  std::atomic<State> state_{State::armed};
  std::mutex vaultsMutex_;
  std::vector<tessarybase::ImagePath> vaults_;
};

}  // namespace corvina
