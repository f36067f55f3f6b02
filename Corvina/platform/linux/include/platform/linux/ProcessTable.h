#pragma once

#include "platform/linux/ProcessRecord.h"

#include "platform/RunningApplication.h"

#include <QList>

#include <map>
#include <optional>
#include <vector>

namespace corvina {

// A snapshot of the user's running processes, grouped into applications: each process is
// identified as ProcessRecord::identifier says, an application is an identified process whose
// parent does not belong to the same application, and the processes below it with its
// identifier are its helpers.
class ProcessTable {
public:
  explicit ProcessTable(std::vector<ProcessRecord> records);

  // The identified applications, ordered by pid. Unidentified processes are not listed: nothing
  // asks them to quit.
  QList<RunningApplication> applications() const;

  // The application the process belongs to (itself or the ancestor that heads it); none when
  // the process is not identified or not in the snapshot.
  std::optional<RunningApplication> applicationOf(pid_t pid) const;

  // The application's own process and its helpers; empty when it is gone or unidentified.
  std::vector<pid_t> processesOf(const RunningApplication& application) const;

private:
  struct Entry {
    ProcessRecord record;
    std::optional<QString> identifier;
    bool identified;
  };

  void identify(Entry& entry);
  const Entry* find(pid_t pid) const;
  const Entry* parentOf(const Entry& entry) const;
  Entry* parentEntry(const Entry& entry);
  const Entry* head(const Entry& entry) const;

  std::map<pid_t, Entry> entries_;
};

}  // namespace corvina
