#pragma once

#include "ProcFs.h"
#include "ProcessRecord.h"
#include "RestrictedCommands.h"

#include "platform/ApplicationEntry.h"

#include <QList>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace corvina {

// Reads the running processes of this user and what identifies each (see ProcessRecord).
// Identification reads a process's unit, environment, program and arguments; that is most of the
// cost of a listing, and none of it changes while the process keeps running the same program, so
// it is kept from one listing to the next. A young process is read afresh: launchers move a new
// process into its application's unit just after starting it.
class ProcessReader {
public:
  // settledAfter: the age from which a process's identification is kept.
  explicit ProcessReader(std::chrono::seconds settledAfter = std::chrono::seconds(10));

  void setRestrictedEntries(const QList<ApplicationEntry>& entries);

  // Kernel threads, zombies and other users' processes are left out.
  std::vector<ProcessRecord> read();

  const ProcFs& proc() const noexcept { return proc_; }

private:
  struct Known {
    std::uint64_t startTime = 0;
    std::string name;
    ProcessRecord record;
    bool complete = false;  // everything identification reads could be read
  };

  Known identify(pid_t pid, const ProcStat& stat) const;

  std::uint64_t settledTicks_;
  ProcFs proc_;
  RestrictedCommands commands_;
  QStringList applicationFolders_;
  std::map<pid_t, Known> known_;
};

}  // namespace corvina
