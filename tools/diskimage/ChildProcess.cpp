/*
 * Runs a helper program with posix_spawnp: a pipe feeds its standard input, while its output and
 * errors go to /dev/null. The constructor spawns, closeInput writes the input and closes the pipe,
 * wait reaps the child and maps its status to an exit code, and run chains the three. The
 * destructor closes the input and reaps any child that wait has not, so a throw on the way leaves
 * no child unreaped.
 */
#include "ChildProcess.h"

#include "ToolError.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>

// The child inherits this process's environment.
extern char** environ;

namespace diskimage {
namespace {

// posix_spawn's attributes and file actions, destroyed on every path.
struct SpawnSetup {
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};

  SpawnSetup() {
    // An init failure is reported as an allocation failure.
    if (posix_spawnattr_init(&attributes) != 0) throw std::bad_alloc();
    if (posix_spawn_file_actions_init(&actions) != 0) {
      // The destructor does not run when the constructor throws, so the attributes made just above
      // are destroyed here.
      posix_spawnattr_destroy(&attributes);
      throw std::bad_alloc();
    }
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// posix_spawn* return their error instead of setting errno.
void check(int error) {
  // Called with the returned code, since these calls report through it rather than errno.
  if (error != 0) throwSystemError({"cannot prepare a helper program"}, error);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, Session session) {
  int ends[2];
  // Both ends are close-on-exec; the child still gets the read end as stdin, since dup2 leaves the
  // new descriptor open across exec.
  if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError({"cannot create a pipe"}, errno);
  // Owned handles close both ends on every throw below.
  tessarybase::UniqueFd readEnd(ends[0]);
  tessarybase::UniqueFd writeEnd(ends[1]);

  SpawnSetup setup;
  // The tool ignores SIGPIPE; its children get the default back, and start with no signal blocked.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  check(posix_spawnattr_setsigdefault(&setup.attributes, &defaults));
  check(posix_spawnattr_setsigmask(&setup.attributes, &none));
  // With Session::own the child starts its own session.
  const short ownSession = session == Session::own ? POSIX_SPAWN_SETSID : 0;
  check(posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | ownSession));

  check(posix_spawn_file_actions_adddup2(&setup.actions, readEnd.get(), STDIN_FILENO));
  check(posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
  // Standard error is copied from the new standard output, so both go to /dev/null.
  check(posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO));
  // Closes every descriptor above standard error in the child, including the pipe's own ends once
  // they are copied.
  check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1));
  // A daemon keeping the caller's working folder would hold that folder's filesystem busy.
  check(posix_spawn_file_actions_addchdir_np(&setup.actions, "/"));

  std::vector<char*> argv;
  // Room for the program name, every argument and the closing null.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const int error = ::posix_spawnp(&pid_, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  // A program that cannot be found is reported as not installed rather than as a system error.
  if (error == ENOENT) throw ToolError({program, " is not installed"});
  if (error != 0) throwSystemError({"cannot start ", program}, error);
  // The write end is kept only once the spawn has worked; the read end closes as the constructor
  // returns, so the child sees end of input once the write end is closed.
  input_ = std::move(writeEnd);
}

ChildProcess::~ChildProcess() {
  // wait sets pid_ to -1, so a reaped child is never waited for twice.
  if (pid_ > 0) {
    // Closes input first, so a child reading its input to the end can exit and the wait below does
    // not hang.
    input_.reset();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void ChildProcess::closeInput(std::span<const std::uint8_t> input) {
  // Stops early once the write end is closed.
  while (!input.empty() && input_) {
    const ssize_t written = ::write(input_.get(), input.data(), input.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // The child closed its input early; since the tool ignores SIGPIPE, the write fails with
      // EPIPE, and the rest of the input is dropped without an error.
      if (errno == EPIPE) break;
      throwSystemError({"cannot write to a helper program"}, errno);
    }
    // Advances past a partial write and writes the remainder.
    input = input.subspan(static_cast<std::size_t>(written));
  }
  input_.reset();
}

int ChildProcess::wait() {
  // Closing here too means calling wait without closeInput cannot hang a child that reads to the
  // end of its input.
  input_.reset();
  int status = 0;
  pid_t result = -1;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result < 0) throwSystemError({"cannot wait for a helper program"}, errno);
  pid_ = -1;
  // A death by signal maps to 128 plus its number: SIGKILL, 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int ChildProcess::run(const std::string& program, const std::vector<std::string>& arguments,
                      std::span<const std::uint8_t> input, Session session) {
  ChildProcess child(program, arguments, session);
  child.closeInput(input);
  // The destructor of child does nothing more once wait has reaped it.
  return child.wait();
}

}  // namespace diskimage
