/*
 * Lets the disk-image tests find and end processes. processes() walks the numeric entries of /proc
 * and reads each one's cmdline and environ into a ProcessView. gocryptfsDaemon splits those
 * zero-separated arguments to find a gocryptfs process that names a given store. killAndWait ends
 * such a process through a pidfd, even when it is not a child. ProcessWorkingIn spawns a sleep
 * whose working folder is the given path, which keeps that folder busy until the object is
 * destroyed; the destructor then kills and reaps the child.
 */
#include "Processes.h"

#include "Files.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace tessary::test {
namespace {

// A trailing zero adds no empty part, because the loop stops once start reaches the end. Example:
// "a\0b\0" gives {"a","b"}. Text without a zero gives one part, since end is npos and npos - start
// takes the rest. Empty text gives no parts.
std::vector<std::string> splitAtZero(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\0', start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<ProcessView> processes() {
  std::vector<ProcessView> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Only all-digit names are process folders, so entries such as self or sys are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto commandLine = tryReadFile(entry.path() / "cmdline");
    // When cmdline cannot be read, the process is left out entirely.
    if (!commandLine) continue;
    // The tool makes itself undumpable, and then only root may read its environment.
    found.push_back({std::stoi(name), std::move(*commandLine), tryReadFile(entry.path() / "environ").value_or("")});
  }
  return found;
}

std::optional<pid_t> gocryptfsDaemon(const std::filesystem::path& store) {
  for (const ProcessView& process : processes()) {
    const std::vector<std::string> arguments = splitAtZero(process.commandLine);
    // Only the last path component of the program is compared, so /usr/bin/gocryptfs matches. Any
    // argument equal to the store path then picks the process, and the first match in /proc order
    // is returned.
    if (arguments.empty() || std::filesystem::path(arguments.front()).filename() != "gocryptfs") continue;
    for (const std::string& argument : arguments) {
      if (argument == store.string()) return process.pid;
    }
  }
  return std::nullopt;
}

void killAndWait(pid_t pid) {
  // The pidfd is opened before the kill, so the wait follows this very process even if its pid is
  // reused; waitpid could not wait on a process that is not a child.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) throw std::system_error(errno, std::system_category(), "pidfd_open");
  if (kill(pid, SIGKILL) != 0) throw std::system_error(errno, std::system_category(), "kill");
  // A pidfd becomes readable once its process has ended.
  pollfd waiting{pidfd, POLLIN, 0};
  // poll is retried only when a signal interrupted it; any other error ends the wait too.
  while (poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
  close(pidfd);
}

ProcessWorkingIn::ProcessWorkingIn(const std::filesystem::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child starts in folder, and that is what keeps the folder busy; a 600-second sleep
  // outlasts the test.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char program[] = "/bin/sleep";
  char duration[] = "600";
  char* argv[] = {program, duration, nullptr};
  // posix_spawn returns its error number instead of setting errno, so that value goes into the
  // exception.
  const int error = posix_spawn(&pid_, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::system_error(error, std::system_category(), "posix_spawn sleep");
}

ProcessWorkingIn::~ProcessWorkingIn() {
  // The child is killed and then reaped with waitpid, so no zombie is left; waitpid is retried
  // only on EINTR.
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tessary::test
