/*
 * Indexes a snapshot of process records by pid, resolves each record's identifier against its
 * parent once at construction, and groups processes into applications. An application is headed by
 * the topmost process in an unbroken chain of ancestors with the same identifier; applications
 * lists those heads, applicationOf climbs from a pid to its head, and processesOf collects every
 * process whose head is the given one. A parent that started after its child is treated as no
 * parent.
 */
#include "ProcessTable.h"

namespace corvina {

ProcessTable::ProcessTable(std::vector<ProcessRecord> records) {
  for (ProcessRecord& record : records) {
    const pid_t pid = record.pid;
    entries_.emplace(pid, Entry{std::move(record), std::nullopt});
  }
  // Runs only after every record is in the map, so a parent listed after its child is still found.
  for (auto& [pid, entry] : entries_) {
    const Entry* parent = parentOf(entry);
    entry.identifier = entry.record.identifier(parent != nullptr ? &parent->record : nullptr);
  }
}

const ProcessTable::Entry* ProcessTable::find(pid_t pid) const {
  const auto found = entries_.find(pid);
  return found == entries_.end() ? nullptr : &found->second;
}

const ProcessTable::Entry* ProcessTable::parentOf(const Entry& entry) const {
  const Entry* parent = find(entry.record.parent);
  // A "parent" that started later is a newer process that took over the pid of the real one.
  if (parent == nullptr || parent->record.startTime > entry.record.startTime) return nullptr;
  return parent;
}

const ProcessTable::Entry* ProcessTable::head(const Entry& entry) const {
  const Entry* current = &entry;
  // Bounded: pids taken over between two reads could make the snapshot's tree loop.
  for (std::size_t step = 0; step < entries_.size(); ++step) {
    const Entry* parent = parentOf(*current);
    // Stops at the first ancestor with another identifier, so a terminal above an application ends
    // that application's chain.
    if (parent == nullptr || parent->identifier != entry.identifier) break;
    current = parent;
  }
  return current;
}

QList<RunningApplication> ProcessTable::applications() const {
  QList<RunningApplication> applications;
  for (const auto& [pid, entry] : entries_) {
    if (entry.identifier && head(entry) == &entry) {
      applications.append(RunningApplication{pid, entry.record.startTime, entry.identifier});
    }
  }
  return applications;
}

std::optional<RunningApplication> ProcessTable::applicationOf(pid_t pid) const {
  const Entry* entry = find(pid);
  if (entry == nullptr || !entry->identifier) return std::nullopt;
  const Entry* top = head(*entry);
  return RunningApplication{top->record.pid, top->record.startTime, top->identifier};
}

std::vector<pid_t> ProcessTable::processesOf(const RunningApplication& application) const {
  std::vector<pid_t> pids;
  const Entry* own = find(application.pid);
  // A differing start time means the pid now belongs to another process, so no pids are returned.
  if (own == nullptr || own->record.startTime != application.startTime || !own->identifier) return pids;
  for (const auto& [pid, entry] : entries_) {
    if (entry.identifier == own->identifier && head(entry) == own) pids.push_back(pid);
  }
  return pids;
}

}  // namespace corvina
