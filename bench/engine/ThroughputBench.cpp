// Sequential write and read of a 256 MiB file through a Tessary vault, through a bare gocryptfs
// mount of a store of the same kind, and on the bare disk below them, interleaved round by round
// so all three see the same machine load. The rounds go through every order of the three, so
// each follows each of the others equally often: a write that leaves the disk busy flushing
// slows whoever comes next. Writes end with fsync;
// before each read the file's cached pages, and those of the files storing it, are dropped, so
// reads come from gocryptfs and the disk rather than from memory. Ratios are the median of the
// rounds' ratios. Rounds go on, up to a limit, until the 95 % interval of each ratio against bare
// gocryptfs is narrower than 5 %; otherwise the benchmark says it could not resolve 5 %.
//   engine_vault_throughput [MAXIMUM ROUNDS] [FOLDER]

#include "BenchSupport.h"

#include "LockCore/ImageInfo.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/SystemCommandRunner.h"
#include "LockCore/VaultService.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tessary::bench;

namespace {

constexpr const char* kPassword = "Bench7Vault42";
constexpr std::size_t kBlockBytes = 1024 * 1024;
constexpr std::size_t kFileBytes = 256 * kBlockBytes;

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

std::vector<char> randomBlock() {
  std::mt19937_64 generator(42);
  std::vector<char> block(kBlockBytes);
  for (char& byte : block) byte = static_cast<char>(generator());
  return block;
}

double mibPerSecond(double milliseconds) {
  return static_cast<double>(kFileBytes) / (1024.0 * 1024.0) / (milliseconds / 1000.0);
}

// Returns MiB/s.
double writeFile(const std::filesystem::path& file, const std::vector<char>& block) {
  const Clock::time_point start = Clock::now();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("open " + file.string());
  for (std::size_t written = 0; written < kFileBytes; written += block.size()) {
    if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) fail("write");
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) fail("fsync");
  return mibPerSecond(millisecondsSince(start));
}

void dropCachedPages(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Returns MiB/s.
double readFile(const std::filesystem::path& file) {
  std::vector<char> block(kBlockBytes);
  const Clock::time_point start = Clock::now();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  std::size_t total = 0;
  for (ssize_t count; (count = ::read(fd, block.data(), block.size())) > 0;) total += static_cast<std::size_t>(count);
  ::close(fd);
  const double speed = mibPerSecond(millisecondsSince(start));
  if (total != kFileBytes) fail("short read");
  return speed;
}

// One place to put the file, and the folder whose files store it.
struct Target {
  const char* name;
  std::filesystem::path folder;
  std::filesystem::path storage;
  std::vector<double> writes = {};
  std::vector<double> reads = {};
};

void measure(Target& target, const std::vector<char>& block) {
  ::sync();
  const std::filesystem::path file = target.folder / "sequential.bin";
  target.writes.push_back(writeFile(file, block));
  dropCachedPages(file);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(target.storage)) {
    if (entry.is_regular_file()) dropCachedPages(entry.path());
  }
  target.reads.push_back(readFile(file));
  std::filesystem::remove(file);
}

constexpr int kMinimumRounds = 6;  // every order of the three once
constexpr double kGoal = 0.95;
constexpr double kResolution = 0.05;

bool resolves(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  const auto [low, high] = ratioInterval(numerators, denominators);
  return high - low <= kResolution;
}

bool verdictWithInterval(const char* name, const std::vector<double>& numerators,
                         const std::vector<double>& denominators) {
  const bool met = printVerdict(name, medianRatio(numerators, denominators), ">=", kGoal);
  const auto [low, high] = ratioInterval(numerators, denominators);
  std::printf("  95 %% interval %.3f to %.3f over %zu rounds: %s\n", low, high, numerators.size(),
              high - low <= kResolution ? "resolves 5 %" : "cannot resolve 5 %, the verdict is uncertain");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(kMinimumRounds, std::atoi(argv[1])) : 36;
  requireFuse();
  const Scratch scratch(argc > 2 ? argv[2] : "");
  const lockcore::VaultService service(std::make_shared<lockcore::SystemCommandRunner>(), toolPath());
  const tessarybase::ImagePath vault((scratch.root() / "Bench.sparsebundle").string());
  service.create(vault, "Bench", 1, kPassword, lockcore::PasswordKind::alphanumeric);
  service.unlock(vault, kPassword);
  const auto attachments = lockcore::ImageInfo::matching(vault, service.attachments());
  if (attachments.empty() || attachments.front().mountPoints.empty()) fail("the vault did not attach");
  const std::filesystem::path store = scratch.root() / "bare-store";
  const std::filesystem::path mountPoint = scratch.root() / "bare-mount";
  const std::filesystem::path disk = scratch.root() / "bare-disk";
  initializeBareStore(store, kPassword);
  std::filesystem::create_directory(mountPoint);
  std::filesystem::create_directory(disk);
  mountBareStore(store, mountPoint, kPassword);

  std::array targets{
      Target{"vault", attachments.front().mountPoints.front().value(), std::filesystem::path(vault.value()) / "data"},
      Target{"bare gocryptfs", mountPoint, store}, Target{"bare disk", disk, disk}};
  const std::vector<char> block = randomBlock();
  std::printf("MiB/s  round  %-16s %-16s %-16s\n", targets[0].name, targets[1].name, targets[2].name);
  std::array<std::size_t, 3> order{0, 1, 2};
  const auto resolved = [&targets] {
    return resolves(targets[0].writes, targets[1].writes) && resolves(targets[0].reads, targets[1].reads);
  };
  for (int round = 0; round < rounds && (round < kMinimumRounds || !resolved()); ++round) {
    for (const std::size_t index : order) measure(targets[index], block);
    std::next_permutation(order.begin(), order.end());
    std::printf("write  %5d  %-16.1f %-16.1f %-16.1f\n", round + 1, targets[0].writes.back(), targets[1].writes.back(),
                targets[2].writes.back());
    std::printf("read   %5d  %-16.1f %-16.1f %-16.1f\n", round + 1, targets[0].reads.back(), targets[1].reads.back(),
                targets[2].reads.back());
  }
  std::printf("write  median %-16.1f %-16.1f %-16.1f\n", median(targets[0].writes), median(targets[1].writes),
              median(targets[2].writes));
  std::printf("read   median %-16.1f %-16.1f %-16.1f\n", median(targets[0].reads), median(targets[1].reads),
              median(targets[2].reads));
  const bool writeMet = verdictWithInterval("vault / bare gocryptfs, write", targets[0].writes, targets[1].writes);
  const bool readMet = verdictWithInterval("vault / bare gocryptfs, read", targets[0].reads, targets[1].reads);
  printVerdict("vault / bare disk, write", medianRatio(targets[0].writes, targets[2].writes));
  printVerdict("vault / bare disk, read", medianRatio(targets[0].reads, targets[2].reads));
  service.lock(vault);
  return writeMet && readMet && resolved() ? 0 : 2;
}
