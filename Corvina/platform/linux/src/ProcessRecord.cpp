/*
 * Picks a process's identifier in order: match.launched, then match.scoped if it heads its unit (a
 * process without a parent record always does), then the parent's identifier when both run the
 * same program, else match.program.
 */
#include "platform/linux/ProcessRecord.h"

namespace corvina {

std::optional<QString> ProcessRecord::identifier(const ProcessRecord* parentRecord,
                                                 const std::optional<QString>& parentIdentifier) const {
  if (match.launched) return match.launched;
  const bool headsItsUnit = parentRecord == nullptr || parentRecord->unit != unit;
  if (match.scoped && headsItsUnit) return match.scoped;
  const bool runsParentsProgram =
      parentRecord != nullptr && !executable.empty() && parentRecord->executable == executable;
  if (parentIdentifier && runsParentsProgram) return parentIdentifier;
  return match.program;
}

}  // namespace corvina
