#include "platform/linux/ProcessReader.h"

#include "platform/linux/DesktopFileId.h"
#include "platform/linux/GLibPointers.h"
#include "platform/linux/LaunchEnvironment.h"
#include "platform/linux/PidWindow.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>

namespace corvina {

namespace {

// Where a shell looks for a program when the process's environment names no PATH.
constexpr std::string_view kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

std::optional<pid_t> pidValue(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

// The application of a flatpak sandbox, from the .flatpak-info flatpak puts at its root.
std::optional<std::string> flatpakInstance(const std::string& info) {
  const GKeyFilePtr file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), info.data(), info.size(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  const GCharPtr name(g_key_file_get_string(file.get(), "Application", "name", nullptr));
  if (!name || *name == '\0') return std::nullopt;
  return std::string(name.get());
}

}  // namespace

ProcessReader::ProcessReader(OwnProcesses own, std::chrono::seconds settledAfter, std::string procRoot)
    : own_(std::move(own)),
      settledTicks_(static_cast<std::uint64_t>(settledAfter.count()) *
                    static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK))),
      proc_(std::move(procRoot)),
      applicationFolders_(xdgApplicationFolders()) {}

void ProcessReader::setRestrictedCommands(RestrictedCommands commands) {
  commands_ = std::move(commands);
  // A sandboxed application is known by its sandbox, whichever program it runs there.
  runs_ = commands_.hasSandboxed() ? ProgramRunWatch() : ProgramRunWatch(commands_.programFiles());
  known_.clear();
}

std::vector<ProcessRecord> ProcessReader::read() {
  update();
  return records();
}

std::vector<ProcessRecord> ProcessReader::records() const {
  std::vector<ProcessRecord> records;
  for (const auto& [pid, known] : known_) {
    if (known.shown()) records.push_back(known.record);
  }
  return records;
}

bool ProcessReader::update() {
  const uid_t user = ::geteuid();
  const std::uint64_t now = ProcFs::ticksSinceBoot();
  // Asked before the listing, so that a run after it is reported next time. Running a program
  // opens its file a moment before /proc/PID/exe names it: the next listing checks again.
  if (runs_.takeRuns()) listingsCheckingEveryProgram_ = 2;
  const bool everyProgram = commands_.hasSandboxed() || listingsCheckingEveryProgram_ > 0;
  listingsCheckingEveryProgram_ = std::max(0, listingsCheckingEveryProgram_ - 1);
  const std::optional<pid_t> lastPidBefore = proc_.lastPid();
  proc_.processes(pids_);
  std::ranges::sort(pids_);
  // A pid seen last time and not handed out since still names the same process.
  const PidWindow handedOut(lastPidBefore_, proc_.lastPid());
  lastPidBefore_ = lastPidBefore;

  // The listing is merged into what the previous one kept, in pid order, so that a process seen
  // before and unchanged costs no copy and no allocation, and at most one readlink.
  bool changed = false;
  auto previous = known_.begin();
  for (const pid_t pid : pids_) {
    while (previous != known_.end() && previous->first < pid) {
      changed = changed || previous->second.shown();
      previous = known_.erase(previous);  // gone
    }
    if (pid == own_.pid) continue;
    const bool seen = previous != known_.end() && previous->first == pid;
    if (seen && isUnchanged(pid, previous->second, handedOut, now, everyProgram)) {
      ++previous;
      continue;
    }
    std::optional<Known> current = look(pid, user, now, seen && stays(pid, handedOut) ? &previous->second : nullptr);
    if (seen) {
      changed = changed || !current || !current->sameShownAs(previous->second);
      if (current) {
        previous->second = std::move(*current);
        ++previous;
      } else {
        previous = known_.erase(previous);
      }
    } else if (current) {
      changed = changed || current->shown();
      known_.emplace_hint(previous, pid, std::move(*current));
    }
  }
  for (; previous != known_.end(); previous = known_.erase(previous)) changed = changed || previous->second.shown();
  return changed;
}

bool ProcessReader::stays(pid_t pid, const PidWindow& handedOut) const {
  return pid > 0 && !handedOut.mayBeNew(pid) && std::ranges::binary_search(pids_, pid);
}

bool ProcessReader::isUnchanged(pid_t pid, const Known& known, const PidWindow& handedOut, std::uint64_t now,
                                bool everyProgram) const {
  if (!stays(pid, handedOut)) return false;
  if (!known.listed) return !(known.otherUsers && everyProgram);
  if (!stays(known.record.parent, handedOut) || !isSettled(known, now)) return false;
  if (!everyProgram && !programMatters(known)) return true;
  // A program that could not be read is looked at again rather than assumed the same.
  return known.program && proc_.linksTo(pid, "exe", *known.program);
}

bool ProcessReader::programMatters(const Known& known) const {
  // With nothing restricted, a process's program identifies nothing.
  if (commands_.empty()) return false;
  const ProcessRecord& record = known.record;
  if (record.executable.empty() || record.match != ProcessMatch{} || commands_.runs(record.executable)) return true;
  // A helper that runs its parent's program belongs to the parent's application.
  const auto parent = known_.find(record.parent);
  return parent != known_.end() && parent->second.record.executable == record.executable;
}

bool ProcessReader::isSettled(const Known& known, std::uint64_t now) const {
  return known.complete && known.program && known.startTime + settledTicks_ <= now;
}

std::optional<ProcessReader::Known> ProcessReader::look(pid_t pid, uid_t user, std::uint64_t now,
                                                        const Known* previous) const {
  const auto notListed = [](bool otherUsers = false) {
    Known skipped;
    skipped.listed = false;
    skipped.otherUsers = otherUsers;
    return skipped;
  };
  if (proc_.owner(pid) != user) return notListed(true);
  // Read before the stat, so that a program it runs after the stat is seen next time.
  std::optional<std::string> program = proc_.link(pid, "exe");
  const auto stat = proc_.stat(pid);
  if (!stat) return std::nullopt;
  if (stat->kernelThread || !stat->isRunning()) return notListed();

  const bool reusable = previous != nullptr && previous->listed && previous->startTime == stat->startTime &&
                        previous->name == stat->name && previous->program == program && isSettled(*previous, now);
  Known current = reusable ? *previous : identify(pid, *stat);
  current.program = std::move(program);
  current.record.parent = stat->parent;  // orphans move to another parent
  return current;
}

ProcessReader::Known ProcessReader::identify(pid_t pid, const ProcStat& stat) const {
  Known known;
  known.startTime = stat.startTime;
  known.name = stat.name;
  known.record = ProcessRecord{pid, stat.parent, stat.startTime, {}, {}, {}};
  known.complete = true;
  // With nothing restricted there is nothing to tell apart.
  if (commands_.empty()) return known;
  const ProcessFacts process = facts(pid, known.complete);
  known.own = own_.runs(process.executable);
  known.record.executable = process.executable;
  known.record.unit = process.scope.path;
  known.record.match = commands_.match(process);
  return known;
}

ProcessFacts ProcessReader::facts(pid_t pid, bool& complete) const {
  ProcessFacts process;
  process.pid = pid;
  process.executable = proc_.executable(pid).value_or(std::string());
  process.scope = AppScope::fromCgroup(proc_.read(pid, "cgroup").value_or(std::string()));

  // Set by GIO in processes launched from a desktop entry, and inherited by their children.
  const std::string environment = proc_.read(pid, "environ").value_or(std::string());
  if (const auto file = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE"); file && !file->empty()) {
    process.launchedFrom =
        desktopFileId(QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size())), applicationFolders_);
  }
  if (const auto launchedPid = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID")) {
    process.launchedPid = pidValue(*launchedPid);
  }
  // Between taking the new program's name and setting up its memory, a process in exec shows
  // no environment and no arguments: read it again next time.
  complete = !environment.empty();

  if (commands_.hasFlatpak()) {
    if (const auto info = proc_.read(pid, "root/.flatpak-info")) process.flatpakId = flatpakInstance(*info);
  }
  // A process that is not dumpable hides its program and environment even from its own user;
  // the path it was started by still names the program.
  const bool hidden = process.executable.empty() && proc_.hidesProgram(pid);
  if (!hidden && !commands_.runs(process.executable)) return process;
  process.arguments = proc_.arguments(pid);
  complete = complete && !process.arguments.empty();
  if (process.arguments.empty()) return process;
  const std::string& argv0 = process.arguments.front();
  const std::optional<std::string> startPath = startPathOf(pid, argv0, environment);
  if (hidden && startPath) process.executable = restrictedProgramAt(*startPath);
  if (commands_.runs(process.executable)) {
    process.startedAs =
        startPath ? StartName::of(*startPath, process.executable) : StartName::named(argv0, process.executable);
  }
  return process;
}

std::optional<std::string> ProcessReader::startPathOf(pid_t pid, const std::string& argv0,
                                                      const std::string& environment) const {
  const std::string cwd = proc_.path(pid, "cwd");
  if (argv0.find('/') != std::string::npos) return argv0.starts_with('/') ? argv0 : cwd + '/' + argv0;
  // A bare name was found on the PATH of the process that started it, which it inherited.
  std::string_view path = environmentValue(environment, "PATH").value_or(kDefaultPath);
  while (!path.empty()) {
    const auto colon = path.find(':');
    const std::string_view folder = path.substr(0, colon);
    std::string candidate = folder.empty() ? cwd : std::string(folder);
    if (!candidate.starts_with('/')) candidate.insert(0, cwd + '/');
    candidate += '/' + argv0;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    path.remove_prefix(colon == std::string_view::npos ? path.size() : colon + 1);
  }
  return std::nullopt;
}

std::string ProcessReader::restrictedProgramAt(const std::string& startPath) const {
  // Only a restricted program is taken from the path: any other process that hides its program
  // stays one whose program is unknown. The path is resolved in Tessary's view of the files, as
  // the process's root is hidden too.
  std::error_code error;
  std::string program = std::filesystem::canonical(startPath, error).string();
  return !error && commands_.runs(program) ? program : std::string();
}

}  // namespace corvina
