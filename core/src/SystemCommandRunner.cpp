#include "LockCore/SystemCommandRunner.h"

#include "ChildProcess.h"
#include "ChildStreams.h"
#include "TessaryBase/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <system_error>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace lockcore {
namespace {

[[noreturn]] void throwErrno(int error) { throw std::system_error(error, std::system_category()); }

// Throws unless a posix_spawn* call (which returns its error instead of setting errno) succeeded.
void check(int result) {
  if (result != 0) throwErrno(result);
}

struct Pipe {
  tessarybase::UniqueFd readEnd;
  tessarybase::UniqueFd writeEnd;
};

Pipe makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throwErrno(errno);
  return {tessarybase::UniqueFd(fds[0]), tessarybase::UniqueFd(fds[1])};
}

class SpawnFileActions {
public:
  SpawnFileActions() { check(posix_spawn_file_actions_init(&actions_)); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  void redirect(int fd, int standardStream) { check(posix_spawn_file_actions_adddup2(&actions_, fd, standardStream)); }
  // Descriptors that some library opened without O_CLOEXEC must not reach the child either.
  void closeAllFrom(int fd) { check(posix_spawn_file_actions_addclosefrom_np(&actions_, fd)); }
  const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
  SpawnAttributes() { check(posix_spawnattr_init(&attributes_)); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The child starts with default signal handling and nothing blocked, whatever the calling
  // thread had, and in its own process group, so a Ctrl+C meant for the application does not
  // cut a tool short in the middle of its work.
  void startClean() {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    check(posix_spawnattr_setsigmask(&attributes_, &none));
    check(posix_spawnattr_setsigdefault(&attributes_, &all));
    check(posix_spawnattr_setpgroup(&attributes_, 0));
    check(
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP));
  }
  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

private:
  posix_spawnattr_t attributes_;
};

// argv for posix_spawn. An argument with a NUL byte could not be passed verbatim.
std::vector<char*> argumentVector(const std::string& executable, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& argument : arguments) {
    if (argument.find('\0') != std::string::npos) throwErrno(EINVAL);
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

// A started child with the parent's ends of its pipes. Members go in reverse order: the pipes
// close first, so on every path the child sees end of file on its input and broken output pipes
// before it is waited for.
struct Child {
  detail::ChildProcess process;
  detail::ChildStreams streams;
};

Child spawn(const std::string& executable, const std::vector<std::string>& arguments, detail::Deadline deadline) {
  if (!executable.starts_with('/') || executable.find('\0') != std::string::npos) throwErrno(EINVAL);
  const std::vector<char*> argv = argumentVector(executable, arguments);

  // Made in this order, these take the lowest free descriptors in the order of the dup2s below,
  // so when the caller runs with 0, 1 or 2 closed no dup2 overwrites a source still needed.
  Pipe standardInput = makePipe();
  Pipe standardOutput = makePipe();
  Pipe standardError = makePipe();

  SpawnFileActions actions;
  actions.redirect(standardInput.readEnd.get(), STDIN_FILENO);
  actions.redirect(standardOutput.writeEnd.get(), STDOUT_FILENO);
  actions.redirect(standardError.writeEnd.get(), STDERR_FILENO);
  actions.closeAllFrom(STDERR_FILENO + 1);
  SpawnAttributes attributes;
  attributes.startClean();

  pid_t pid = 0;
  // glibc reports a failed exec (missing or not executable) here, not as status 127.
  check(posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), environ));
  return Child{detail::ChildProcess(pid, deadline),
               {std::move(standardInput.writeEnd), std::move(standardOutput.readEnd),
                std::move(standardError.readEnd)}};
}

}  // namespace

CommandResult SystemCommandRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                       std::optional<std::span<const std::uint8_t>> input,
                                       std::chrono::milliseconds timeLimit) {
  const detail::Deadline deadline = std::chrono::steady_clock::now() + timeLimit;
  Child child = spawn(executable, arguments, deadline);
  detail::ChildWriting writing =
      detail::exchange(child.streams, input, deadline, CommandResult::kMaximumErrorOutputBytes);
  child.streams = {};
  return CommandResult{child.process.wait(), std::move(writing.output), std::move(writing.errorTail)};
}

}  // namespace lockcore
