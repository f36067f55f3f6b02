#include "platform/linux/ProcessTable.h"

#include <ranges>

namespace corvina {

ProcessTable::ProcessTable(std::vector<ProcessRecord> records) {
  for (ProcessRecord& record : records) {
    const pid_t pid = record.pid;
    entries_.emplace(pid, Entry{std::move(record), std::nullopt, false});
  }
  for (auto& [pid, entry] : entries_) identify(entry);
}

void ProcessTable::identify(Entry& entry) {
  // A process's identifier depends on its parent's, so the unidentified ancestors are decided
  // first, from the top. Each is marked as it is collected: pids taken over between two reads
  // can make the snapshot's tree loop, and the walk then stops where it started.
  std::vector<Entry*> chain;
  for (Entry* current = &entry; current != nullptr && !current->identified; current = parentEntry(*current)) {
    current->identified = true;
    chain.push_back(current);
  }
  for (Entry* current : std::ranges::reverse_view(chain)) {
    const Entry* parent = parentOf(*current);
    current->identifier = current->record.identifier(parent != nullptr ? &parent->record : nullptr,
                                                     parent != nullptr ? parent->identifier : std::nullopt);
  }
}

ProcessTable::Entry* ProcessTable::parentEntry(const Entry& entry) {
  const Entry* parent = parentOf(entry);
  return parent != nullptr ? &entries_.at(parent->record.pid) : nullptr;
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
  if (own == nullptr || own->record.startTime != application.startTime || !own->identifier) return pids;
  for (const auto& [pid, entry] : entries_) {
    if (entry.identifier == own->identifier && head(entry) == own) pids.push_back(pid);
  }
  return pids;
}

}  // namespace corvina
