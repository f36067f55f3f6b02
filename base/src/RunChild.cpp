#include "TessaryBase/RunChild.h"

#include "ChildProcess.h"
#include "ChildStreams.h"
#include "TessaryBase/SystemError.h"
#include "TessaryBase/UniqueFd.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

extern char** environ;

namespace tessarybase {
namespace {

// Throws unless a posix_spawn* call (which returns its error instead of setting errno) succeeded.
void check(int result) {
  if (result != 0) throwErrno(result);
}

struct Pipe {
  UniqueFd readEnd;
  UniqueFd writeEnd;
};

Pipe makePipe() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) throwErrno(errno);
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

class SpawnFileActions {
public:
  SpawnFileActions() { check(posix_spawn_file_actions_init(&actions_)); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  void redirect(int fd, int standardStream) { check(posix_spawn_file_actions_adddup2(&actions_, fd, standardStream)); }
  void discard(int standardStream) {
    check(posix_spawn_file_actions_addopen(&actions_, standardStream, "/dev/null", O_WRONLY, 0));
  }
  // Descriptors that some library opened without O_CLOEXEC must not reach the child either.
  void closeAllFrom(int fd) { check(posix_spawn_file_actions_addclosefrom_np(&actions_, fd)); }
  void changeFolder(const char* folder) { check(posix_spawn_file_actions_addchdir_np(&actions_, folder)); }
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
  // thread had, in the group asked for.
  void startClean(ChildCommand::Group group) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    check(posix_spawnattr_setsigmask(&attributes_, &none));
    check(posix_spawnattr_setsigdefault(&attributes_, &all));
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (group == ChildCommand::Group::own) {
      check(posix_spawnattr_setpgroup(&attributes_, 0));
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    if (group == ChildCommand::Group::ownSession) flags |= POSIX_SPAWN_SETSID;
    check(posix_spawnattr_setflags(&attributes_, flags));
  }
  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

private:
  posix_spawnattr_t attributes_;
};

// argv for posix_spawn. An argument with a NUL byte could not be passed verbatim.
std::vector<char*> argumentVector(const ChildCommand& command) {
  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& argument : command.arguments) {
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

Child spawn(const ChildCommand& command, Deadline deadline) {
  const std::string& program = command.program;
  const bool absolute = program.starts_with('/');
  if (program.empty() || program.find('\0') != std::string::npos ||
      (command.lookup == ChildCommand::Lookup::absolutePath && !absolute)) {
    throwErrno(EINVAL);
  }
  const std::vector<char*> argv = argumentVector(command);
  const bool captured = command.output == ChildCommand::Output::captured;

  // Made in this order, these take the lowest free descriptors in the order of the dup2s below,
  // so when the caller runs with 0, 1 or 2 closed no dup2 overwrites a source still needed.
  Pipe standardInput = makePipe();
  Pipe standardOutput = captured ? makePipe() : Pipe{};
  Pipe standardError = captured ? makePipe() : Pipe{};

  SpawnFileActions actions;
  actions.redirect(standardInput.readEnd.get(), STDIN_FILENO);
  if (captured) {
    actions.redirect(standardOutput.writeEnd.get(), STDOUT_FILENO);
    actions.redirect(standardError.writeEnd.get(), STDERR_FILENO);
  } else {
    actions.discard(STDOUT_FILENO);
    actions.redirect(STDOUT_FILENO, STDERR_FILENO);
  }
  actions.closeAllFrom(STDERR_FILENO + 1);
  if (command.startsInRoot) actions.changeFolder("/");
  SpawnAttributes attributes;
  attributes.startClean(command.group);

  pid_t pid = 0;
  // glibc reports a failed exec (missing or not executable) here, not as status 127.
  const auto start = command.lookup == ChildCommand::Lookup::searchPath ? posix_spawnp : posix_spawn;
  check(start(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ));
  return Child{
      detail::ChildProcess(pid, command.group != ChildCommand::Group::callers, deadline),
      {std::move(standardInput.writeEnd), std::move(standardOutput.readEnd), std::move(standardError.readEnd)}};
}

}  // namespace

ChildResult runChild(const ChildCommand& command, std::optional<std::span<const std::uint8_t>> input, Deadline deadline,
                     std::size_t errorTailBytes) {
  Child child = spawn(command, deadline);
  ChildResult result = detail::exchange(child.streams, input, deadline, errorTailBytes);
  child.streams = {};
  result.status = child.process.wait();
  return result;
}

}  // namespace tessarybase
