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
    const bool reusable = previous != known_.end() && previous->second.startTime == stat->startTime &&
                          previous->second.name == stat->name && stat->startTime + settledTicks_ <= now;
    ProcessRecord record = reusable ? previous->second.record : identify(pid, *stat);
    record.parent = stat->parent;  // orphans move to another parent
    known.emplace(pid, Known{stat->startTime, stat->name, record});
    records.push_back(std::move(record));
  }
  known_ = std::move(known);
  return records;
}

std::optional<QString> ProcessReader::launchIdentifier(pid_t pid) const {
  if (const auto cgroup = proc_.read(pid, "cgroup")) {
    if (auto id = desktopIdFromCgroup(*cgroup)) return id;
  }
  // Set by GIO in processes launched from a desktop entry.
  const auto environment = proc_.read(pid, "environ");
  if (!environment) return std::nullopt;
  const auto file = environmentValue(*environment, "GIO_LAUNCHED_DESKTOP_FILE");
  if (!file || file->empty()) return std::nullopt;
  return desktopFileId(QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size())), applicationFolders_);
}

ProcessRecord ProcessReader::identify(pid_t pid, const ProcStat& stat) const {
  ProcessRecord record{pid, stat.parent, stat.startTime, launchIdentifier(pid), {}, {}};
  if (!commands_.empty()) {
    record.executable = proc_.executable(pid).value_or(std::string());
    if (commands_.runs(record.executable)) {
      record.commandIdentifier = commands_.match(record.executable, proc_.arguments(pid));
    }
  }
  return record;
}

}  // namespace corvina
