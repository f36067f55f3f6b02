#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test {

// A process as /proc shows it: its arguments and environment, each entry ended by a zero byte.
struct ProcessView {
  pid_t pid = 0;
  std::string commandLine;
  std::string environment;
};

// Every process whose arguments this one may read, with an empty environment where that may not be
// read; those that end while being read are left out.
std::vector<ProcessView> processes();

// The gocryptfs daemon serving the store, if one runs.
std::optional<pid_t> gocryptfsDaemon(const std::filesystem::path& store);

// SIGKILL, then waits until the process is gone (it need not be a child of this one).
void killAndWait(pid_t pid);

// A child running `sleep` with its working folder inside `folder`, ended when destroyed.
class ProcessWorkingIn {
public:
  explicit ProcessWorkingIn(const std::filesystem::path& folder);
  ~ProcessWorkingIn();
  ProcessWorkingIn(const ProcessWorkingIn&) = delete;
  ProcessWorkingIn& operator=(const ProcessWorkingIn&) = delete;

private:
  pid_t pid_ = -1;
};

}  // namespace tessary::test
