#pragma once

#include "fixtures/TemporaryFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the vault benchmarks share: a scratch folder that HOME points into, bare gocryptfs runs,
// timing and the summary lines.
namespace tessary::bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);
double median(std::vector<double> values);
// The median of the round-by-round ratios: steadier than a ratio of medians when the machine's
// load drifts between rounds.
double medianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators);

// Exits with a message when this machine cannot mount FUSE file systems.
void requireFuse();

// The built tessary-diskimage, found beside this benchmark's build folder.
std::string toolPath();

// A scratch folder below `parent` (the system's temporary folder when empty) with HOME pointed
// at its "home" child. When it goes, every mount below it is undone and it is removed.
class Scratch {
public:
  explicit Scratch(const std::filesystem::path& parent);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& root() const noexcept { return folder_.path(); }

private:
  test::TemporaryFolder folder_;
};

// Runs a program found on PATH with the bytes on its standard input and its output and errors
// discarded; exits the benchmark when it fails.
void runOrExit(const std::vector<std::string>& arguments, std::string_view input = {});

// A bare gocryptfs store of the kind the vault uses (AES-256-GCM, default key stretching),
// mounted with the same options the tool uses.
void initializeBareStore(const std::filesystem::path& store, std::string_view password);
void mountBareStore(const std::filesystem::path& store, const std::filesystem::path& mountPoint,
                    std::string_view password);
void unmountBare(const std::filesystem::path& mountPoint);

// "ratio NAME: 1.234 (goal <= 1.3) met"; pass no goal to only report.
void printRatio(std::string_view name, double ratio, std::string_view comparison = {}, double goal = 0);

}  // namespace tessary::bench
