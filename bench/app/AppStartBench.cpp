// app_start: how fast the window appears and how much memory it keeps, beside the floor of the
// toolkit: a minimal Qt 6 Widgets window showing Japanese text in Noto Sans CJK JP (built beside
// this benchmark). Each program starts fresh with an empty configuration in a folder of its own,
// on a private X display (Xvfb, openbox, trayer); Tessary with 1, 100 and 1,000 saved vaults, in
// Japanese. Rounds interleave the programs; ratios are the median of the rounds' ratios.
//
// First paint: from just before the process is spawned until its top-level window (found by
// _NET_WM_PID) holds anything but one flat colour. Memory: once the process has used no more
// than one clock tick of CPU time in a second, its resident set (RSS) and proportional set
// (PSS, shared pages split among their users) from /proc/PID/smaps_rollup. Each program is then
// asked to quit and given 30 s, time for Tessary's lock-all, before it is killed.
#include "Figures.h"
#include "fixtures/TemporaryFolder.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRuns = 5;

struct Sample {
  double firstPaintMs = 0;
  double rssMiB = 0;
  double pssMiB = 0;
};

// The X side: finds a process's window and tells whether anything has been drawn in it.
class Display {
public:
  Display() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    clientList_ = atom("_NET_CLIENT_LIST");
    wmPid_ = atom("_NET_WM_PID");
  }
  ~Display() { xcb_disconnect(connection_); }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  std::optional<xcb_window_t> windowOf(pid_t pid) {
    for (const xcb_window_t window : cardinals<xcb_window_t>(root_, clientList_, XCB_ATOM_WINDOW)) {
      const auto pids = cardinals<std::uint32_t>(window, wmPid_, XCB_ATOM_CARDINAL);
      if (!pids.empty() && static_cast<pid_t>(pids.front()) == pid) return window;
    }
    return std::nullopt;
  }

  bool isPainted(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return false;
    const std::uint16_t width = geometry->width;
    const std::uint16_t height = geometry->height;
    std::free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0U), nullptr);
    if (!image) return false;
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
    const int count = xcb_get_image_data_length(image) / 4;
    const bool varied = count > 0 && std::any_of(data, data + count, [first = data[0]](std::uint32_t pixel) {
                          return (pixel & 0xFFFFFF) != (first & 0xFFFFFF);
                        });
    std::free(image);
    return varied;
  }

private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
  }

  template <class T>
  std::vector<T> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, type, 0, 4096), nullptr);
    std::vector<T> values;
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const T*>(xcb_get_property_value(reply));
      values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_atom_t clientList_ = 0;
  xcb_atom_t wmPid_ = 0;
};

// A started program, ended (politely, then not) when dropped.
class Program {
public:
  Program(const std::string& path, const fs::path& home) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
      const std::string entry = *variable;
      if (entry.starts_with("HOME=") || entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_CONFIG_HOME=") ||
          entry.starts_with("XDG_CACHE_HOME=") || entry.starts_with("QT_QPA_PLATFORM=")) {
        continue;
      }
      environment.push_back(entry);
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    started_ = Clock::now();
    if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
      throw std::runtime_error("spawn " + path);
  }

  ~Program() {
    ::kill(pid_, SIGTERM);
    for (int waited = 0; waited < 600; ++waited) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(50ms);
    }
    std::fprintf(stderr, "a program did not quit within 30 s and was killed\n");
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const noexcept { return pid_; }
  Clock::time_point started() const noexcept { return started_; }

private:
  pid_t pid_ = 0;
  Clock::time_point started_;
};

long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stol(field);
    if (index == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

double kibFromRollup(pid_t pid, const std::string& key) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with(key + ":")) return std::stod(line.substr(key.size() + 1));
  }
  return 0;
}

Sample measure(Display& display, const std::string& path, const fs::path& home) {
  Program program(path, home);
  const Clock::time_point deadline = program.started() + 60s;
  std::optional<xcb_window_t> window;
  Sample sample;
  while (true) {
    if (Clock::now() > deadline) throw std::runtime_error(path + " showed no window");
    if (!window) window = display.windowOf(program.pid());
    if (window && display.isPainted(*window)) {
      sample.firstPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - program.started()).count();
      break;
    }
    std::this_thread::sleep_for(2ms);
  }
  // Idle: at most one tick of CPU time in a second.
  long previous = cpuTicks(program.pid());
  for (int second = 0; second < 30; ++second) {
    std::this_thread::sleep_for(1s);
    const long now = cpuTicks(program.pid());
    if (now - previous <= 1) break;
    previous = now;
  }
  sample.rssMiB = kibFromRollup(program.pid(), "Rss") / 1024;
  sample.pssMiB = kibFromRollup(program.pid(), "Pss") / 1024;
  return sample;
}

// Registers the vaults, whose image folders exist (empty, never opened: the figure is about the
// window, not about mounting).
void registerVaults(const fs::path& home, int count) {
  const fs::path storage = home / ".local/share/Corvina";
  fs::create_directories(storage);
  std::ostringstream vaults;
  for (int index = 0; index < count; ++index) {
    const fs::path image = home / ("Documents/.Tessary-Vault_" + std::to_string(index) + ".sparsebundle");
    fs::create_directories(image);
    char id[37];
    std::snprintf(id, sizeof id, "%08X-0000-4000-8000-%012X", index + 1, index + 1);
    if (index > 0) vaults << ',';
    vaults << R"({"id":")" << id << R"(","name":"Vault )" << index << R"(","path":")" << image.string() << R"("})";
  }
  std::ofstream(storage / "settings.json")
      << R"({"vaults":[)" << vaults.str() << R"(],"apps":[],"language":"ja","idleMinutes":5,"lockOnSleep":true})";
}

struct Series {
  const char* name;
  std::string program;
  int vaults;  // saved vaults for Tessary; none for the floor
  std::vector<Sample> samples;

  std::vector<double> paints() const { return field(&Sample::firstPaintMs); }
  std::vector<double> residents() const { return field(&Sample::rssMiB); }
  std::vector<double> field(double Sample::*member) const {
    std::vector<double> values;
    for (const Sample& sample : samples) values.push_back(sample.*member);
    return values;
  }
};

void report(const Series& series) {
  using tessary::bench::median;
  std::printf("%-26s %9.0f ms %9.1f MiB %9.1f MiB\n", series.name, median(series.paints()), median(series.residents()),
              median(series.field(&Sample::pssMiB)));
}

}  // namespace

int main(int argc, char* argv[]) {
  // Runs itself again inside a desktop of its own.
  if (!std::getenv("TESSARY_APP_BENCH_INNER")) {
    ::setenv("TESSARY_APP_BENCH_INNER", "1", 1);
    const std::string desktop = std::string(TESSARY_SOURCE_DIR) + "/tests/support/with-desktop.sh";
    std::vector<char*> args{const_cast<char*>(desktop.c_str()), argv[0], argc > 1 ? argv[1] : nullptr, nullptr};
    ::execv(desktop.c_str(), args.data());
    std::perror("with-desktop.sh");
    return 1;
  }
  using tessary::bench::medianRatio;
  using tessary::bench::printVerdict;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string tessary = std::string(TESSARY_BIN_DIR) + "/tessary";
  std::vector<Series> series{{"minimal Qt window (floor)", MINIMAL_WINDOW, -1, {}},
                             {"Tessary, 1 vault", tessary, 1, {}},
                             {"Tessary, 100 vaults", tessary, 100, {}},
                             {"Tessary, 1,000 vaults", tessary, 1000, {}}};

  Display display;
  for (int round = 0; round < rounds; ++round) {
    // Each round starts with another program, so none always follows the same one.
    for (std::size_t turn = 0; turn < series.size(); ++turn) {
      Series& current = series[(turn + static_cast<std::size_t>(round)) % series.size()];
      const tessary::test::TemporaryFolder home("tessary-bench-home");
      if (current.vaults >= 0) registerVaults(home.path(), current.vaults);
      current.samples.push_back(measure(display, current.program, home.path()));
    }
  }

  std::printf("Start to first painted window and memory once idle, median of %d fresh starts\n", rounds);
  std::printf("%-26s %12s %13s %13s\n", "", "first paint", "RSS", "PSS");
  for (const Series& each : series) report(each);
  const Series& floor = series[0];
  const Series& one = series[1];
  bool met =
      printVerdict("start, Tessary / minimal window (time)", medianRatio(one.paints(), floor.paints()), "<=", 1.5);
  met = printVerdict("start, Tessary / minimal window (RSS)", medianRatio(one.residents(), floor.residents()),
                     "<=", 1.5) &&
        met;
  for (const Series& many : {series[2], series[3]}) {
    const std::string name = std::string("start, ") + many.name + " / 1 vault (time)";
    met = printVerdict(name, medianRatio(many.paints(), one.paints()), "<=", 1.3) && met;
  }
  return met ? 0 : 2;
}
