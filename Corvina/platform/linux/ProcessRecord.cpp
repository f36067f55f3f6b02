/*
 * Picks the one identifier a process is known by, from its launch and command identifiers and its
 * parent's record.
 */
#include "ProcessRecord.h"

namespace corvina {

std::optional<QString> ProcessRecord::identifier(const ProcessRecord* parentRecord) const {
  // Nothing to weigh when either identifier is missing or both agree.
  if (!commandIdentifier || !launchIdentifier || commandIdentifier == launchIdentifier) {
    return launchIdentifier ? launchIdentifier : commandIdentifier;
  }
  const bool inherited = parentRecord != nullptr && parentRecord->launchIdentifier == launchIdentifier;
  const bool startedAnotherProgram = parentRecord != nullptr && parentRecord->executable != executable;
  return inherited && startedAnotherProgram ? commandIdentifier : launchIdentifier;
}

}  // namespace corvina
