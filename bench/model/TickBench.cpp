// The steady background cost of the model: one monitoring tick (refresh of the attachment list,
// a pass over the running applications, an idle query) on a machine with about 300 processes
// and 10 attached vaults, beside the cost of merely reading every process's stat from /proc.
//
//   model_tick [TICKS]
//
// CPU is measured with getrusage: the whole process (main thread and workers) and, for the real
// disk-image tool, its child processes.

#include "fakes/FakePlatform.h"
#include "fixtures/TemporaryFolder.h"

#include "model/AppModel.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/X11Connection.h"

#include "LockCore/Json.h"
#include "LockCore/SystemCommandRunner.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvina {
namespace {

constexpr int kProcesses = 300;
constexpr int kVaults = 10;
constexpr double kTickIntervalMs = 3000.0;

// CPU time used so far, in milliseconds.
struct CpuTime {
  double self = 0;
  double children = 0;

  static CpuTime now() {
    const auto milliseconds = [](const rusage& usage) {
      return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3) +
             (static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return CpuTime{milliseconds(self), milliseconds(children)};
  }
};

std::vector<pid_t> processIds() {
  std::vector<pid_t> ids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return ids;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && id > 0) ids.push_back(static_cast<pid_t>(id));
  }
  closedir(proc);
  return ids;
}

// The floor any process listing pays: every /proc/PID/stat, read once.
int bareProcRead() {
  int read = 0;
  char buffer[1024];
  for (const pid_t id : processIds()) {
    const std::string path = "/proc/" + std::to_string(id) + "/stat";
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    if (::read(descriptor, buffer, sizeof buffer) > 0) ++read;
    ::close(descriptor);
  }
  return read;
}

// Sleeping children that bring the machine up to a number of processes. They die with this
// process however it ends, and are killed when dropped.
class SleepingChildren {
public:
  explicit SleepingChildren(int wanted) {
    for (int count = static_cast<int>(processIds().size()); count < wanted; ++count) {
      const pid_t child = ::fork();
      if (child < 0) break;
      if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl("/bin/sleep", "sleep", "3600", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      children_.push_back(child);
    }
  }
  ~SleepingChildren() {
    for (const pid_t child : children_) ::kill(child, SIGKILL);
    for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
  }
  SleepingChildren(const SleepingChildren&) = delete;
  SleepingChildren& operator=(const SleepingChildren&) = delete;

private:
  std::vector<pid_t> children_;
};

// Reports each idle query: the last step of a tick that locks nothing.
class SignallingIdleClock final : public IdleClock {
public:
  explicit SignallingIdleClock(std::function<void()> queried) : queried_(std::move(queried)) {}
  QCoro::Task<std::optional<double>> idleSeconds() override {
    queried_();
    co_return 0.0;
  }

private:
  std::function<void()> queried_;
};

struct Figures {
  double selfPerTick = 0;
  double childrenPerTick = 0;
  double wallPerTick = 0;
};

// A monitored model on the Linux workspace with the given tool, kVaults vaults registered and
// attached, three restricted applications; ticks driven one after the other.
Figures measureTicks(PlatformServices services, fakes::FakeTimerSource& timers, const std::string& settings,
                     int ticks) {
  QEventLoop loop;
  services.workspace = std::make_unique<LinuxWorkspace>(nullptr, nullptr, OwnProcesses::ofThisProcess({}));
  services.idleClock = std::make_unique<SignallingIdleClock>([&loop] { loop.quit(); });
  AppModel model(std::move(services), settings, true);
  for (int warmUp = 0; warmUp < 5; ++warmUp) {
    timers.fireRepeating();
    loop.exec();
  }

  const CpuTime before = CpuTime::now();
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  for (int tick = 0; tick < ticks; ++tick) {
    timers.fireRepeating();
    loop.exec();
  }
  timespec ended{};
  clock_gettime(CLOCK_MONOTONIC, &ended);
  const CpuTime after = CpuTime::now();
  // Other vaults of this machine may be attached as well.
  if (!model.attachments() || model.attachments()->size() < kVaults) {
    throw std::runtime_error("the attachment list lacks the vaults set up");
  }
  const double wall = (static_cast<double>(ended.tv_sec - started.tv_sec) * 1e3) +
                      (static_cast<double>(ended.tv_nsec - started.tv_nsec) / 1e6);
  return Figures{(after.self - before.self) / ticks, (after.children - before.children) / ticks, wall / ticks};
}

// The vaults, and three restricted applications the catalog knows (none of them running).
void writeSettings(const tessary::test::TemporaryFolder& folder, const std::vector<std::string>& images,
                   fakes::FakeApplicationCatalog& catalog, const std::string& settings) {
  Preferences preferences;
  for (const std::string& image : images) {
    preferences.vaults.push_back(lockcore::Vault::make("V", image, std::nullopt));
  }
  for (const QString name : {"Editor", "Mail", "Chat"}) {
    const RestrictedApp app{
        .id = "org.example." + name + ".desktop",
        .name = name,
        .path = QString::fromStdString(folder / ("org.example." + name.toStdString() + ".desktop"))};
    catalog.addEntry(ApplicationEntry{.path = app.path,
                                      .identifier = app.id,
                                      .name = name,
                                      .iconName = {},
                                      .executable = "/usr/bin/example-" + name});
    preferences.apps.append(app);
  }
  std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
  std::ofstream(settings) << lockcore::encodeJson(toJson(preferences));
}

// Waits for the processes started so far to grow old enough for the steady state: the workspace
// re-reads what identifies a process only while it is young.
void settle() { std::this_thread::sleep_for(std::chrono::seconds(11)); }

// The built tessary-diskimage, where FUSE lets it mount.
std::optional<std::string> toolPath() {
  const char* bin = std::getenv("TESSARY_BIN_DIR");
  const std::string tool = std::string(bin != nullptr ? bin : TESSARY_BUILD_BIN_DIR) + "/tessary-diskimage";
  if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access(tool.c_str(), X_OK) != 0) return std::nullopt;
  return tool;
}

// Real vaults, created and attached in a folder with HOME pointed into it; locked again and HOME
// restored when dropped.
class RealVaults {
public:
  RealVaults(const std::string& tool, const tessary::test::TemporaryFolder& folder)
      : service_(std::make_shared<lockcore::SystemCommandRunner>(), tool) {
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    std::filesystem::create_directories(folder / "home");
    ::setenv("HOME", (folder / "home").c_str(), 1);
    for (int index = 0; index < kVaults; ++index) {
      images_.push_back(folder / ("vault" + std::to_string(index) + ".sparsebundle"));
      service_.create(tessarybase::ImagePath(images_.back()), "Vault " + std::to_string(index), 1, "1234",
                      lockcore::PasswordKind::digits);
      service_.unlock(tessarybase::ImagePath(images_.back()), "1234");
    }
  }
  ~RealVaults() {
    for (const std::string& image : images_) {
      try {
        service_.lock(tessarybase::ImagePath(image));
      } catch (const std::exception& error) {
        std::fprintf(stderr, "could not lock %s: %s\n", image.c_str(), error.what());
      }
    }
    if (savedHome_) {
      ::setenv("HOME", savedHome_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  RealVaults(const RealVaults&) = delete;
  RealVaults& operator=(const RealVaults&) = delete;

  const std::vector<std::string>& images() const noexcept { return images_; }

private:
  lockcore::VaultService service_;
  std::optional<std::string> savedHome_;
  std::vector<std::string> images_;
};

// The real tool with real vaults: only where FUSE works. Creating and attaching takes a while.
std::optional<Figures> measureWithRealTool(int ticks) {
  const std::optional<std::string> tool = toolPath();
  if (!tool) return std::nullopt;
  tessary::test::TemporaryFolder folder;
  const RealVaults vaults(*tool, folder);
  settle();  // the vaults' gocryptfs daemons are new processes
  fakes::FakePlatform platform;
  const std::string settings = folder / "data/settings.json";
  writeSettings(folder, vaults.images(), platform.catalog(), settings);
  PlatformServices services = platform.services();
  services.runner = std::make_shared<lockcore::SystemCommandRunner>();
  services.diskImageToolPath = *tool;
  return measureTicks(std::move(services), platform.timers(), settings, ticks);
}

Figures measureWithFakeTool(int ticks) {
  tessary::test::TemporaryFolder folder;
  fakes::FakePlatform platform(folder / "Vaults");
  std::vector<std::string> images;
  for (int index = 0; index < kVaults; ++index) {
    images.push_back(folder / ("vault" + std::to_string(index) + ".sparsebundle"));
    platform.tool().addImage(images.back(), "1234");
    platform.tool().attachExternally(images.back());
  }
  const std::string settings = folder / "data/settings.json";
  writeSettings(folder, images, platform.catalog(), settings);
  return measureTicks(platform.services(), platform.timers(), settings, ticks);
}

// CPU of one call, averaged: the process's own and its children's.
template <class Call>
CpuTime perCall(int calls, Call call) {
  call();  // warm
  const CpuTime before = CpuTime::now();
  for (int index = 0; index < calls; ++index) call();
  const CpuTime after = CpuTime::now();
  return CpuTime{(after.self - before.self) / calls, (after.children - before.children) / calls};
}

// One attachment query through the real tool, as a tick makes it, on this thread.
std::function<void()> attachmentQuery(const std::string& tool) {
  const lockcore::VaultService service(std::make_shared<lockcore::SystemCommandRunner>(), tool);
  return [service] { service.attachments(); };
}

double bareProcReadPerPass(int passes, int& processes) {
  const CpuTime before = CpuTime::now();
  for (int pass = 0; pass < passes; ++pass) processes = bareProcRead();
  return (CpuTime::now().self - before.self) / passes;
}

}  // namespace
}  // namespace corvina

int main(int argc, char** argv) try {
  using namespace corvina;
  const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  const SleepingChildren children(kProcesses);  // before any thread exists
  QCoreApplication application(argc, argv);
  settle();

  int processes = 0;
  const double bare = bareProcReadPerPass(ticks, processes);
  LinuxWorkspace workspace(nullptr, nullptr, OwnProcesses::ofThisProcess({}));
  const CpuTime listing = perCall(ticks, [&] { workspace.runningApplications(); });
  const std::optional<std::string> tool = toolPath();
  const bool haveTool = tool.has_value();
  const CpuTime realQuery = haveTool ? perCall(ticks / 3, attachmentQuery(*tool)) : CpuTime{};
  const Figures fake = measureWithFakeTool(ticks);
  const std::optional<Figures> real = measureWithRealTool(ticks / 3);

  std::printf("%d processes, %d attached vaults, %d ticks\n\n", processes, kVaults, ticks);
  std::printf("%-46s %12s %12s %12s\n", "", "CPU ms", "tool ms", "wall ms");
  std::printf("%-46s %12.3f %12s %12s\n", "bare read of /proc/*/stat (baseline)", bare, "-", "-");
  std::printf("%-46s %12.3f %12s %12s\n", "process listing of the Linux workspace", listing.self, "-", "-");
  if (haveTool) {
    std::printf("%-46s %12.3f %12.3f %12s\n", "attachment query, real tessary-diskimage", realQuery.self,
                realQuery.children, "-");
  }
  std::printf("%-46s %12.3f %12s %12.3f\n", "tick, in-process fake tool", fake.selfPerTick, "-", fake.wallPerTick);
  if (real) {
    std::printf("%-46s %12.3f %12.3f %12.3f\n", "tick, real tessary-diskimage", real->selfPerTick,
                real->childrenPerTick, real->wallPerTick);
  } else {
    std::printf("%-46s %12s\n", "tick, real tessary-diskimage", "skipped: no FUSE or no tool");
  }
  const double worst = real ? real->selfPerTick + real->childrenPerTick : fake.selfPerTick;
  std::printf(
      "\nCPU per tick: %.3f ms (goal <= 5 ms); share of one core at one tick per 3 s: %.4f %% "
      "(goal <= 0.2 %%)\n",
      worst, 100.0 * worst / kTickIntervalMs);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "model_tick: %s\n", error.what());
  return 1;
}
