/*
 * Gathers this process's pid and the resolved paths of the programs it runs itself or as helpers,
 * so that a process whose executable equals one of them can be recognised as its own.
 */
#include "platform/linux/OwnProcesses.h"

#include "platform/linux/GLibPointers.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace corvina {

namespace {

// Empty when the name is not found on PATH or its real path cannot be resolved, so the caller
// drops that helper.
std::string canonicalProgram(const std::string& program) {
  const GCharPtr found(g_find_program_in_path(program.c_str()));
  if (!found) return {};
  std::error_code error;
  const auto canonical = std::filesystem::canonical(found.get(), error);
  return error ? std::string() : canonical.string();
}

}  // namespace

OwnProcesses OwnProcesses::ofThisProcess(const std::vector<std::string>& helpers) {
  OwnProcesses own{::getpid(), {}};
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) own.programs.push_back(self.string());
  for (const std::string& helper : helpers) {
    std::string program = canonicalProgram(helper);
    if (!program.empty()) own.programs.push_back(std::move(program));
  }
  return own;
}

bool OwnProcesses::runs(const std::string& executable) const {
  return !executable.empty() && std::find(programs.begin(), programs.end(), executable) != programs.end();
}

}  // namespace corvina
