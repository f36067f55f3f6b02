#include "LockCore/SystemCommandRunner.h"

#include "LockCore/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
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
  UniqueFd readEnd;
  UniqueFd writeEnd;
};

Pipe makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throwErrno(errno);
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

UniqueFd openNullDevice() {
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) throwErrno(errno);
  return UniqueFd(fd);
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

// A started child, reaped when dropped so that no path leaves a zombie behind.
class ChildProcess {
public:
  explicit ChildProcess(pid_t pid) noexcept : pid_(pid) {}
  ~ChildProcess() {
    if (pid_ > 0) static_cast<void>(waitForExit());
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status, or 128 + the signal number for a child ended by a signal.
  std::int32_t wait() {
    const int status = waitForExit();
    if (status < 0) throwErrno(-status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

private:
  // The raw wait status, or minus the errno of waitpid.
  int waitForExit() noexcept {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -errno;
        break;
      }
    }
    pid_ = -1;
    return status;
  }

  pid_t pid_;
};

// While alive, a SIGPIPE raised by this thread's writes stays blocked instead of ending the
// process; discardRaised() then takes the pending one away before the old mask returns.
class SigpipeBlock {
public:
  SigpipeBlock() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &sigpipe_, &previousMask_);
  }
  ~SigpipeBlock() { pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr); }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

  // Call after a write failed with EPIPE, which raised SIGPIPE for this thread.
  void discardRaised() noexcept {
    if (alreadyPending_) return;
    const timespec noWait{};
    while (sigtimedwait(&sigpipe_, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }

private:
  sigset_t sigpipe_;
  sigset_t previousMask_;
  bool alreadyPending_ = false;
};

void writeAll(const UniqueFd& fd, std::span<const std::uint8_t> bytes) {
  SigpipeBlock sigpipeBlock;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EPIPE) sigpipeBlock.discardRaised();
      throwErrno(error);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

std::vector<std::uint8_t> readToEnd(const UniqueFd& fd) {
  std::vector<std::uint8_t> output;
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
    if (count == 0) return output;
    if (count < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno);
    }
    output.insert(output.end(), chunk, chunk + count);
  }
}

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
// close first, so on every path the child sees end of file on its input and a broken output
// pipe before it is waited for.
struct Child {
  ChildProcess process;
  UniqueFd input;
  UniqueFd output;
};

Child spawn(const std::string& executable, const std::vector<std::string>& arguments) {
  if (!executable.starts_with('/') || executable.find('\0') != std::string::npos) throwErrno(EINVAL);
  const std::vector<char*> argv = argumentVector(executable, arguments);

  // Made in this order, these take the lowest free descriptors in the order of the dup2s below,
  // so when the caller runs with 0, 1 or 2 closed no dup2 overwrites a source still needed.
  Pipe standardInput = makePipe();
  Pipe standardOutput = makePipe();
  const UniqueFd nullDevice = openNullDevice();

  SpawnFileActions actions;
  actions.redirect(standardInput.readEnd.get(), STDIN_FILENO);
  actions.redirect(standardOutput.writeEnd.get(), STDOUT_FILENO);
  actions.redirect(nullDevice.get(), STDERR_FILENO);
  actions.closeAllFrom(STDERR_FILENO + 1);
  SpawnAttributes attributes;
  attributes.startClean();

  pid_t pid = 0;
  // glibc reports a failed exec (missing or not executable) here, not as status 127.
  check(posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), environ));
  return Child{ChildProcess(pid), std::move(standardInput.writeEnd), std::move(standardOutput.readEnd)};
}

}  // namespace

CommandResult SystemCommandRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                       std::optional<std::span<const std::uint8_t>> input) {
  Child child = spawn(executable, arguments);
  if (input) writeAll(child.input, *input);
  if (const int error = child.input.close(); error != 0) throwErrno(error);
  std::vector<std::uint8_t> output = readToEnd(child.output);
  child.output.close();
  return CommandResult{child.process.wait(), std::move(output)};
}

}  // namespace lockcore
