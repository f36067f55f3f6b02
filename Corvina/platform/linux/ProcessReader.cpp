/*
 * Lists this user's running processes with what identifies each, keeping identifications between
 * calls in known_, keyed by pid. read() rebuilds that map from the processes present now, so
 * entries of ended processes drop out, and identify() does the costly /proc reads.
 * setRestrictedEntries replaces the command table and empties the map, because command matches
 * depend on it.
 */
#include "ProcessReader.h"

#include "AppScope.h"
#include "DesktopFileId.h"
#include "LaunchEnvironment.h"

#include <unistd.h>

namespace corvina {

ProcessReader::ProcessReader(std::chrono::seconds settledAfter)
    : settledTicks_(static_cast<std::uint64_t>(settledAfter.count()) *
                    static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK))),
      applicationFolders_(xdgApplicationFolders()) {}

void ProcessReader::setRestrictedEntries(const QList<ApplicationEntry>& entries) {
  commands_.assign(entries);
  known_.clear();
}

std::vector<ProcessRecord> ProcessReader::read() {
  const uid_t user = ::geteuid();
  const std::uint64_t now = ProcFs::ticksSinceBoot();

  std::vector<ProcessRecord> records;
  std::map<pid_t, Known> known;
  for (const pid_t pid : proc_.processes()) {
    if (proc_.owner(pid) != user) continue;
    const auto stat = proc_.stat(pid);
    if (!stat || stat->kernelThread || !stat->isRunning()) continue;

    const auto previous = known_.find(pid);
    // Reuse needs the same process still running the same program (equal start time and name), a
    // complete earlier read and settled age: started at tick 5000 with 1000 settled ticks, it is
    // re-read until now reaches 6000.
    const bool reusable = previous != known_.end() && previous->second.complete &&
                          previous->second.startTime == stat->startTime && previous->second.name == stat->name &&
                          stat->startTime + settledTicks_ <= now;
    Known current = reusable ? previous->second : identify(pid, *stat);
    current.record.parent = stat->parent;  // orphans move to another parent
    records.push_back(current.record);
    known.emplace(pid, std::move(current));
  }
  known_ = std::move(known);
  return records;
}

ProcessReader::Known ProcessReader::identify(pid_t pid, const ProcStat& stat) const {
  // Starts complete; an empty environment or argument list below marks it incomplete, so the next
  // read() identifies it again instead of reusing it.
  Known known{stat.startTime, stat.name, ProcessRecord{pid, stat.parent, stat.startTime, {}, {}, {}}, true};
  ProcessRecord& record = known.record;
  if (const auto cgroup = proc_.read(pid, "cgroup")) record.launchIdentifier = desktopIdFromCgroup(*cgroup);
  if (!record.launchIdentifier) {
    // Set by GIO in processes launched from a desktop entry.
    const auto environment = proc_.read(pid, "environ").value_or(std::string());
    const auto file = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE");
    if (file && !file->empty()) {
      record.launchIdentifier =
          desktopFileId(QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size())), applicationFolders_);
    }
    // Between taking the new program's name and setting up its memory, a process in exec shows
    // no environment and no arguments: read it again next time.
    known.complete = !environment.empty();
  }
  // Executable and arguments are read only while restricted entries exist, and arguments only when
  // the executable is one of their programs.
  if (!commands_.empty()) {
    record.executable = proc_.executable(pid).value_or(std::string());
    if (commands_.runs(record.executable)) {
      const auto arguments = proc_.arguments(pid);
      record.commandIdentifier = commands_.match(record.executable, arguments);
      known.complete = known.complete && !arguments.empty();
    }
  }
  return known;
}

}  // namespace corvina
