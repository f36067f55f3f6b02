// VaultService::unlock against a bare gocryptfs mount of a store of the same kind, and
// VaultService::lock against a bare fusermount3 -u, interleaved round by round so that both see
// the same machine load. Both unlock paths include gocryptfs's key stretching. Ratios are the
// median of the rounds' ratios.
//   engine_vault_latency [ROUNDS] [FOLDER]

#include "BenchSupport.h"

#include "LockCore/PasswordKind.h"
#include "LockCore/SystemCommandRunner.h"
#include "LockCore/VaultService.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace tessary::bench;

namespace {

constexpr const char* kPassword = "Bench7Vault42";

// Runs the two steps in an order that alternates with the round, and returns their times.
std::pair<double, double> timedPair(int round, const std::function<void()>& first,
                                    const std::function<void()>& second) {
  double firstTime = 0;
  double secondTime = 0;
  for (int turn = 0; turn < 2; ++turn) {
    const Clock::time_point start = Clock::now();
    if ((turn + round) % 2 == 0) {
      first();
      firstTime = millisecondsSince(start);
    } else {
      second();
      secondTime = millisecondsSince(start);
    }
  }
  return {firstTime, secondTime};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  requireFuse();
  const Scratch scratch(argc > 2 ? argv[2] : "");
  const lockcore::VaultService service(std::make_shared<lockcore::SystemCommandRunner>(), toolPath());
  const tessarybase::ImagePath vault((scratch.root() / "Bench.sparsebundle").string());
  service.create(vault, "Bench", 1, kPassword, lockcore::PasswordKind::alphanumeric);
  const std::filesystem::path store = scratch.root() / "bare-store";
  const std::filesystem::path mountPoint = scratch.root() / "bare-mount";
  initializeBareStore(store, kPassword);
  std::filesystem::create_directory(mountPoint);

  std::vector<double> unlocks;
  std::vector<double> mounts;
  std::vector<double> locks;
  std::vector<double> unmounts;
  std::printf("round  unlock (ms)  bare mount (ms)  lock (ms)  bare fusermount3 -u (ms)\n");
  for (int round = 0; round < rounds; ++round) {
    const auto [unlock, mount] = timedPair(
        round, [&] { service.unlock(vault, kPassword); }, [&] { mountBareStore(store, mountPoint, kPassword); });
    const auto [lock, unmount] = timedPair(
        round, [&] { service.lock(vault); }, [&] { unmountBare(mountPoint); });
    unlocks.push_back(unlock);
    mounts.push_back(mount);
    locks.push_back(lock);
    unmounts.push_back(unmount);
    std::printf("%5d  %11.1f  %15.1f  %9.1f  %24.1f\n", round + 1, unlock, mount, lock, unmount);
  }
  std::printf("median %10.1f  %15.1f  %9.1f  %24.1f\n", median(unlocks), median(mounts), median(locks),
              median(unmounts));
  printVerdict("VaultService.unlock / bare gocryptfs mount", medianRatio(unlocks, mounts), "<=", 1.3);
  printVerdict("VaultService.lock / bare fusermount3 -u", medianRatio(locks, unmounts));
  return 0;
}
