// VaultService::unlock against a bare gocryptfs mount of a store of the same kind, in wall time
// (both include gocryptfs's key stretching, done in its daemon), and VaultService::lock against a
// bare fusermount3 -u in CPU time (this process and the children it waited for: the tool's runs
// and their fusermount3), where wall time at the millisecond scale is noise. Interleaved round by
// round so that both see the same machine load; ratios are the median of the rounds' ratios.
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

struct Cost {
  double wall = 0;
  double cpu = 0;
};

// Runs the two steps in an order that alternates with the round, and returns what each cost.
std::pair<Cost, Cost> timedPair(int round, const std::function<void()>& first, const std::function<void()>& second) {
  Cost firstCost;
  Cost secondCost;
  for (int turn = 0; turn < 2; ++turn) {
    const bool firstTurn = (turn + round) % 2 == 0;
    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuMilliseconds();
    (firstTurn ? first : second)();
    (firstTurn ? firstCost : secondCost) = Cost{millisecondsSince(start), cpuMilliseconds() - cpuStart};
  }
  return {firstCost, secondCost};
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
  std::printf("round  unlock (wall ms)  bare mount (wall ms)  lock (CPU ms)  bare fusermount3 -u (CPU ms)\n");
  for (int round = 0; round < rounds; ++round) {
    const auto [unlock, mount] = timedPair(
        round, [&] { service.unlock(vault, kPassword); }, [&] { mountBareStore(store, mountPoint, kPassword); });
    const auto [lock, unmount] = timedPair(
        round, [&] { service.lock(vault); }, [&] { unmountBare(mountPoint); });
    unlocks.push_back(unlock.wall);
    mounts.push_back(mount.wall);
    locks.push_back(lock.cpu);
    unmounts.push_back(unmount.cpu);
    std::printf("%5d  %16.1f  %20.1f  %13.2f  %28.2f\n", round + 1, unlocks.back(), mounts.back(), locks.back(),
                unmounts.back());
  }
  std::printf("median %15.1f  %20.1f  %13.2f  %28.2f\n", median(unlocks), median(mounts), median(locks),
              median(unmounts));
  const bool unlockMet =
      printVerdict("VaultService.unlock / bare gocryptfs mount (wall)", medianRatio(unlocks, mounts), "<=", 1.3);
  const bool lockMet =
      printVerdict("VaultService.lock / bare fusermount3 -u (CPU)", medianRatio(locks, unmounts), "<=", 2.0);
  return unlockMet && lockMet ? 0 : 2;
}
