// app_start: how fast the window appears and how much memory it keeps, Tessary side by side
// with SiriKali (a Qt front end for the same encryption backends). Each program starts fresh
// with an empty configuration in a folder of its own, on a private X display (Xvfb, openbox,
// trayer); Tessary also with 100 registered vaults.
//
// First paint: from just before the process is spawned until its top-level window (found by
// _NET_WM_PID) holds anything but one flat colour. Memory: once the process has used no more
// than one clock tick of CPU time in a second, its resident set (RSS) and proportional set
// (PSS, shared pages split among their users) from /proc/PID/smaps_rollup.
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
    for (int waited = 0; waited < 100; ++waited) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(50ms);
    }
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

// Registers 100 vaults whose image folders exist (empty, never opened: the figure is about the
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

struct Summary {
  double median;
  double low;
  double high;
};

Summary summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void report(const char* name, const std::vector<Sample>& samples) {
  std::vector<double> paint, rss, pss;
  for (const Sample& sample : samples) {
    paint.push_back(sample.firstPaintMs);
    rss.push_back(sample.rssMiB);
    pss.push_back(sample.pssMiB);
  }
  const Summary p = summarise(paint), r = summarise(rss), s = summarise(pss);
  std::printf("%-22s %8.0f ms (%4.0f–%4.0f)   %6.1f MiB (%5.1f–%5.1f)   %6.1f MiB (%5.1f–%5.1f)\n", name, p.median,
              p.low, p.high, r.median, r.low, r.high, s.median, s.low, s.high);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Runs itself again inside a desktop of its own.
  if (!std::getenv("TESSARY_APP_BENCH_INNER")) {
    ::setenv("TESSARY_APP_BENCH_INNER", "1", 1);
    const std::string desktop = std::string(TESSARY_SOURCE_DIR) + "/tests/support/with-desktop.sh";
    std::vector<char*> args{const_cast<char*>(desktop.c_str()), argv[0], nullptr};
    ::execv(desktop.c_str(), args.data());
    std::perror("with-desktop.sh");
    return 1;
  }
  (void)argc;
  const std::string tessary = std::string(TESSARY_BIN_DIR) + "/tessary";
  const std::string sirikali = "/usr/bin/sirikali";
  const bool haveSirikali = ::access(sirikali.c_str(), X_OK) == 0;

  Display display;
  std::vector<Sample> tessaryEmpty, tessaryVaults, sirikaliEmpty;
  for (int run = 0; run < kRuns; ++run) {
    {
      const tessary::test::TemporaryFolder home("tessary-bench-home");
      tessaryEmpty.push_back(measure(display, tessary, home.path()));
    }
    {
      const tessary::test::TemporaryFolder home("tessary-bench-home");
      registerVaults(home.path(), 100);
      tessaryVaults.push_back(measure(display, tessary, home.path()));
    }
    if (haveSirikali) {
      const tessary::test::TemporaryFolder home("tessary-bench-home");
      sirikaliEmpty.push_back(measure(display, sirikali, home.path()));
    }
  }

  std::printf("Start to first painted window and memory once idle, median of %d fresh starts (range)\n", kRuns);
  std::printf("%-22s %24s   %24s   %24s\n", "", "first paint", "RSS", "PSS");
  report("Tessary, empty", tessaryEmpty);
  report("Tessary, 100 vaults", tessaryVaults);
  if (haveSirikali) {
    report("SiriKali, empty", sirikaliEmpty);
  } else {
    std::printf("SiriKali is not installed (Debian package sirikali); no baseline\n");
  }
  return 0;
}
