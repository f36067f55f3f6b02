// The steady background cost of the model: its monitoring tick (the process listing with real
// desktop entries to match, an idle query, and the listing of attached vaults when the mount
// table changed or 30 s have passed) with 10 attached vaults and 3 restricted applications, on a
// machine held at exactly 400 processes: the benchmark runs in a PID namespace of its own, filled
// up with sleeping processes. Beside it, the floor of reading every /proc/PID/stat once.
//
//   model_tick [TICKS] [IDLE SECONDS]
//
// CPU time is this process's (every thread) plus the children it waited for: the tool's runs and
// their fusermount3. Goals: 1 ms per tick, and 0.05 % of one core over an idle minute.

#include "Figures.h"

#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"
#include "fixtures/TemporaryFolder.h"

#include "model/AppModel.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/MountInfoWatcher.h"
#include "platform/linux/QtTimerSource.h"
#include "platform/linux/X11Connection.h"

#include "LockCore/Json.h"
#include "LockCore/SystemCommandRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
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

using tessary::bench::cpuMilliseconds;
using tessary::bench::printVerdict;

constexpr int kProcesses = 400;
constexpr int kVaults = 10;
constexpr double kTickGoalMs = 1.0;
constexpr double kIdleGoalPercent = 0.05;
constexpr const char* kNamespaceMark = "TESSARY_BENCH_PID_NAMESPACE";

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
void bareProcRead() {
  char buffer[1024];
  for (const pid_t id : processIds()) {
    const std::string path = "/proc/" + std::to_string(id) + "/stat";
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    [[maybe_unused]] const ssize_t read = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
  }
}

// Runs this benchmark again as the first process of a new PID namespace with its own /proc,
// where the number of processes is the benchmark's to set. Returns only when that cannot be.
void enterPidNamespace(char** argv) {
  if (std::getenv(kNamespaceMark) != nullptr) return;
  ::setenv(kNamespaceMark, "1", 1);
  std::vector<std::string> arguments{"unshare",
                                     "--fork",
                                     "--pid",
                                     "--mount-proc",
                                     "--kill-child",
                                     "--",
                                     std::filesystem::canonical("/proc/self/exe").string()};
  for (char** argument = argv + 1; *argument != nullptr; ++argument) arguments.emplace_back(*argument);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  ::execvp("unshare", pointers.data());
  std::fprintf(stderr, "cannot run in a PID namespace of its own; the process count is this machine's\n");
}

// Sleeping children that bring the namespace up to exactly `wanted` processes. They die with
// this process however it ends, and are killed when dropped.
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

// The built tessary-diskimage.
std::string toolPath() {
  const char* bin = std::getenv("TESSARY_BIN_DIR");
  const std::string tool = std::string(bin != nullptr ? bin : TESSARY_BUILD_BIN_DIR) + "/tessary-diskimage";
  if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::access(tool.c_str(), X_OK) != 0) {
    throw std::runtime_error("needs FUSE and the built tool: " + tool);
  }
  return tool;
}

// Real vaults, created and attached with HOME pointed into the folder; locked when dropped.
class RealVaults {
public:
  RealVaults(const std::string& tool, const tessary::test::TemporaryFolder& folder)
      : service_(std::make_shared<lockcore::SystemCommandRunner>(), tool) {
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
  }
  RealVaults(const RealVaults&) = delete;
  RealVaults& operator=(const RealVaults&) = delete;

  const std::vector<std::string>& images() const noexcept { return images_; }

private:
  lockcore::VaultService service_;
  std::vector<std::string> images_;
};

// The vaults, and three restricted applications with real desktop entries of programs that
// exist here and do not run, so that every new process is matched against them.
std::string writeSettings(const tessary::test::TemporaryFolder& folder, const std::vector<std::string>& images,
                          fakes::FakeApplicationCatalog& catalog) {
  Preferences preferences;
  for (const std::string& image : images) {
    preferences.vaults.push_back(lockcore::Vault::make("V", image, std::nullopt));
  }
  const std::vector<std::pair<QString, std::string>> apps{
      {QStringLiteral("Editor"), "/usr/bin/less %f"},
      {QStringLiteral("Terminal"), "/usr/bin/xterm"},
      {QStringLiteral("Chat"), "/usr/bin/python3 /opt/chat/chat.py"}};
  std::filesystem::create_directories(folder / "applications");
  for (const auto& [name, exec] : apps) {
    const std::string file = folder / ("applications/org.example." + name.toStdString() + ".desktop");
    std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name.toStdString() << "\nExec=" << exec
                        << "\n";
    const RestrictedApp app{.id = QStringLiteral("org.example.") + name + QStringLiteral(".desktop"),
                            .name = name,
                            .path = QString::fromStdString(file)};
    catalog.addEntry(ApplicationEntry{.path = app.path,
                                      .identifier = app.id,
                                      .name = name,
                                      .iconName = {},
                                      .executable = QString::fromStdString(exec.substr(0, exec.find(' ')))});
    preferences.apps.append(app);
  }
  const std::string settings = folder / "data/settings.json";
  std::filesystem::create_directories(folder / "data");
  std::ofstream(settings) << lockcore::encodeJson(toJson(preferences));
  return settings;
}

// The model on the Linux workspace, the real tool and the real mount table watcher; the
// catalog, idle clock and timers as given.
struct MonitoredModel {
  MonitoredModel(const tessary::test::TemporaryFolder& folder, const RealVaults& vaults, const std::string& tool,
                 std::unique_ptr<TimerSource> timers, std::function<void()> queried) {
    const std::string settings = writeSettings(folder, vaults.images(), platform.catalog());
    PlatformServices services = platform.services();
    services.runner = std::make_shared<lockcore::SystemCommandRunner>();
    services.diskImageToolPath = tool;
    services.workspace = std::make_unique<LinuxWorkspace>(nullptr, nullptr, OwnProcesses::ofThisProcess({tool}));
    services.mountWatcher = std::make_unique<MountInfoWatcher>();
    services.idleClock = std::make_unique<SignallingIdleClock>(std::move(queried));
    if (timers) services.timers = std::move(timers);
    model = std::make_unique<AppModel>(std::move(services), settings, true);
    if (!fakes::spinUntil([&] { return model->attachments() && model->attachments()->size() >= kVaults; })) {
      throw std::runtime_error("the attachment list lacks the vaults set up");
    }
  }

  fakes::FakePlatform platform;
  std::unique_ptr<AppModel> model;
};

// CPU per tick over `ticks` ticks fired one after the other, a multiple of the ten ticks after
// which the attached vaults are listed in any case.
double cpuPerTick(const tessary::test::TemporaryFolder& folder, const RealVaults& vaults, const std::string& tool,
                  int ticks) {
  int queries = 0;
  MonitoredModel monitored(folder, vaults, tool, nullptr, [&queries] { ++queries; });
  // A tick with nothing to wait for ends within the timer's call; one that lists the attached
  // vaults ends once the listing is back.
  const auto tick = [&] {
    const int before = queries;
    monitored.platform.timers().fireRepeating();
    if (!fakes::spinUntil([&] { return queries > before; })) throw std::runtime_error("a tick did not end");
  };
  for (int warmUp = 0; warmUp < 10; ++warmUp) tick();
  const double before = cpuMilliseconds();
  for (int count = 0; count < ticks; ++count) tick();
  return (cpuMilliseconds() - before) / ticks;
}

// CPU over a stretch of idle time with the real 3 s timer, as a share of one core.
double idleShare(const tessary::test::TemporaryFolder& folder, const RealVaults& vaults, const std::string& tool,
                 int seconds) {
  int queries = 0;
  MonitoredModel monitored(folder, vaults, tool, std::make_unique<QtTimerSource>(), [&queries] { ++queries; });
  // The first listing of a new model reads every process; the steady state starts after it.
  if (!fakes::spinUntil([&queries] { return queries >= 2; }, std::chrono::seconds(10))) {
    throw std::runtime_error("the model does not tick");
  }
  queries = 0;
  const double before = cpuMilliseconds();
  QEventLoop loop;
  QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
  loop.exec();
  const double used = cpuMilliseconds() - before;
  std::printf("idle: %d ticks in %d s, %.1f ms CPU\n", queries, seconds, used);
  return 100.0 * used / (seconds * 1000.0);
}

}  // namespace
}  // namespace corvina

int main(int argc, char** argv) try {
  using namespace corvina;
  enterPidNamespace(argv);
  const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1]) / 10 * 10) : 300;
  const int idleSeconds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 60;
  QCoreApplication application(argc, argv);
  const std::string tool = toolPath();
  tessary::test::TemporaryFolder folder;
  const RealVaults vaults(tool, folder);
  const SleepingChildren children(kProcesses);
  // Let the processes started so far grow old enough for the steady state: a young process is
  // read again at every listing.
  std::this_thread::sleep_for(std::chrono::seconds(11));
  const std::size_t processes = processIds().size();

  const double bareStart = cpuMilliseconds();
  for (int pass = 0; pass < ticks; ++pass) bareProcRead();
  const double bare = (cpuMilliseconds() - bareStart) / ticks;
  const double perTick = cpuPerTick(folder, vaults, tool, ticks);
  const double share = idleShare(folder, vaults, tool, idleSeconds);

  std::printf("%zu processes%s, %d attached vaults, 3 restricted applications, %d ticks\n", processes,
              std::getenv(kNamespaceMark) != nullptr && ::getpid() == 1 ? " (exact: own PID namespace)" : "", kVaults,
              ticks);
  printVerdict("bare read of every /proc/PID/stat (reference)", bare, {}, 0, "ms");
  printVerdict("tick / bare read of every stat (CPU)", perTick / bare);
  const bool tickMet = printVerdict("CPU per tick, children included", perTick, "<=", kTickGoalMs, "ms");
  const bool idleMet =
      printVerdict("share of one core over idle time, children included", share, "<=", kIdleGoalPercent, "%");
  return tickMet && idleMet ? 0 : 2;
} catch (const std::exception& error) {
  std::fprintf(stderr, "model_tick: %s\n", error.what());
  return 1;
}
