// Lock-all (quit, idle lock, sleep lock) with many saved vaults and one open, beside lock-all
// with one saved vault and that one open. The open vault is real (tessary-diskimage, gocryptfs,
// FUSE); the others are saved image folders that are not attached. CPU time of the model's
// process and the tool runs it waited for, per round, with the rounds of each size interleaved.
//
//   model_lock_all [ROUNDS] [FOLDER]

#include "BenchSupport.h"

#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"

#include "model/AppModel.h"

#include "LockCore/Json.h"
#include "LockCore/SystemCommandRunner.h"
#include "LockCore/VaultService.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tessary::bench;
using corvina::AppModel;
using corvina::Preferences;

namespace {

constexpr const char* kPassword = "Bench7Vault42";
constexpr double kGoal = 1.5;
const std::vector<int> kSizes{1, 100, 1000};

// A model on fakes but for the real tool, with `saved` vaults: the open one first, then image
// folders that exist and are never attached.
struct Saved {
  Saved(const std::filesystem::path& root, const std::string& openImage, int count) : saved(count) {
    const std::filesystem::path folder = root / ("saved-" + std::to_string(count));
    std::filesystem::create_directories(folder);
    Preferences preferences;
    preferences.vaults.push_back(lockcore::Vault::make("Open", openImage, std::nullopt));
    for (int index = 1; index < count; ++index) {
      const std::filesystem::path image = folder / ("Vault " + std::to_string(index) + ".sparsebundle");
      std::filesystem::create_directory(image);
      preferences.vaults.push_back(lockcore::Vault::make("Vault " + std::to_string(index), image, std::nullopt));
    }
    const std::filesystem::path settings = folder / "settings.json";
    std::ofstream(settings) << lockcore::encodeJson(toJson(preferences));
    corvina::PlatformServices services = platform.services();
    services.runner = std::make_shared<lockcore::SystemCommandRunner>();
    services.diskImageToolPath = toolPath();
    model = std::make_unique<AppModel>(std::move(services), settings, false);
    if (model->preferences().vaults.size() != static_cast<std::size_t>(count)) {
      std::fprintf(stderr, "the settings of %d vaults did not load\n", count);
      std::exit(1);
    }
  }

  int saved;
  corvina::fakes::FakePlatform platform;
  std::unique_ptr<AppModel> model;
  std::vector<double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  requireFuse();
  corvina::fakes::ensureCoreApplication();
  const Scratch scratch(argc > 2 ? argv[2] : "");
  const lockcore::VaultService service(std::make_shared<lockcore::SystemCommandRunner>(), toolPath());
  const tessarybase::ImagePath open((scratch.root() / "Open.sparsebundle").string());
  service.create(open, "Open", 1, kPassword, lockcore::PasswordKind::alphanumeric);

  std::vector<std::unique_ptr<Saved>> sizes;
  for (const int saved : kSizes) sizes.push_back(std::make_unique<Saved>(scratch.root(), open.value(), saved));

  std::printf("CPU ms of one lock-all, the model and its tool runs\nround");
  for (const int saved : kSizes) std::printf("  %5d saved", saved);
  std::printf("\n");
  for (int round = 0; round < rounds; ++round) {
    std::printf("%5d", round + 1);
    for (const auto& size : sizes) {
      service.unlock(open, kPassword);
      const double before = cpuMilliseconds();
      const bool locked = corvina::fakes::finish(size->model->lockAll(), std::chrono::minutes(5));
      size->cpu.push_back(cpuMilliseconds() - before);
      if (!locked || !service.attachments().empty()) {
        std::fprintf(stderr, "\nlock-all of %d vaults left the open one attached\n", size->saved);
        return 1;
      }
      std::printf("  %11.1f", size->cpu.back());
    }
    std::printf("\n");
  }
  std::printf("median");
  for (const auto& size : sizes) std::printf(" %11.1f ", median(size->cpu));
  std::printf("\n");
  bool met = true;
  for (std::size_t index = 1; index < sizes.size(); ++index) {
    const std::string name = "lock-all, " + std::to_string(sizes[index]->saved) + " saved / 1 saved (one open, CPU)";
    const bool sizeMet = printVerdict(name, medianRatio(sizes[index]->cpu, sizes.front()->cpu), "<=", kGoal);
    met = met && sizeMet;
  }
  return met ? 0 : 2;
}
