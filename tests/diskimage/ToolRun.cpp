/*
 * Starts a program with posix_spawn so that its standard input, output and error are three pipes.
 * It writes the given input and closes that pipe, drains output and error together with poll, then
 * reaps the child with waitpid and folds how it ended into one status number. Pipe owns one pipe's
 * two descriptors and closes whatever is still open when it leaves scope, so a throw at any step
 * releases them. mergedEnvironment and pointers turn string vectors into the null-terminated char*
 * arrays that posix_spawn takes. runTool and passwordInput supply the tool's path and a password's
 * stdin bytes.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace tessary::test {
namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::system_category(), what); }

struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int ends[2];
    // Close-on-exec keeps every pipe end out of the child except the dup2 copies made onto its
    // descriptors 0, 1 and 2.
    if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeRead() {
    if (readEnd >= 0) close(readEnd);
    readEnd = -1;
  }
  void closeWrite() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
};

// Keeps each inherited NAME=value whose NAME has no override, then appends the overrides in map
// order. With PATH=/bin and HOME=/h inherited and {HOME: /t}, the result is PATH=/bin, HOME=/t.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string name(text.substr(0, text.find('=')));
    if (!overrides.contains(name)) entries.emplace_back(text);
  }
  for (const auto& [name, value] : overrides) entries.emplace_back(name + "=").append(value);
  return entries;
}

// The pointers point into the strings' buffers, so `strings` must outlive the result and stay
// unchanged. The trailing nullptr ends the array as exec requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  for (std::string& text : strings) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Reads both pipes until each reports its end.
void readBoth(Pipe& output, Pipe& errors, ToolRun& run) {
  std::array<pollfd, 2> fds{pollfd{output.readEnd, POLLIN, 0}, pollfd{errors.readEnd, POLLIN, 0}};
  std::array<std::string*, 2> targets{&run.output, &run.errors};
  int open = 2;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (std::size_t index = 0; index < fds.size(); ++index) {
      if (fds[index].fd < 0 || fds[index].revents == 0) continue;
      std::array<char, 4096> buffer{};
      const ssize_t count = read(fds[index].fd, buffer.data(), buffer.size());
      if (count > 0) {
        targets[index]->append(buffer.data(), static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        fds[index].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments, std::string_view input,
                   const std::map<std::string, std::string>& environment) {
  Pipe stdinPipe;
  Pipe stdoutPipe;
  Pipe stderrPipe;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdinPipe.readEnd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stdoutPipe.writeEnd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stderrPipe.writeEnd, STDERR_FILENO);
  // This process ignores SIGPIPE (a program may exit before reading its input); the program
  // gets the default back.
  static const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
  static_cast<void>(previousHandler);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // Ignored signals stay ignored across exec, so SETSIGDEF puts SIGPIPE back to its default in the
  // child only.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<std::string> env = mergedEnvironment(environment);
  std::vector<char*> envPointers = pointers(env);

  pid_t pid = -1;
  // posix_spawn reports failure as its return value rather than through errno, and it takes the
  // path as given without searching PATH.
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argvPointers.data(), envPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::system_error(error, std::system_category(), "posix_spawn " + program);

  // The parent's copies of the child's ends must be closed first: while this process still holds a
  // write end, readBoth would never see end of file.
  stdinPipe.closeRead();
  stdoutPipe.closeWrite();
  stderrPipe.closeWrite();
  // The inputs are small enough for the pipe. A program that exits without reading shows that
  // in its status, so a write it refuses (EPIPE) ends the writing.
  while (!input.empty()) {
    const ssize_t count = write(stdinPipe.writeEnd, input.data(), input.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    input.remove_prefix(static_cast<std::size_t>(count));
  }
  // Closing gives the program end of file on stdin; a program that reads to the end would
  // otherwise never finish, and readBoth would wait forever.
  stdinPipe.closeWrite();

  ToolRun run;
  // Draining before waitpid matters, because a child blocked on a full pipe would never exit while
  // this process only waited.
  readBoth(stdoutPipe, stderrPipe, run);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  // A program killed by a signal gets 128 plus the signal number, so SIGKILL (9) gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string toolPath() {
  const char* folder = std::getenv("TESSARY_BIN_DIR");
  if (folder == nullptr) throw std::runtime_error("TESSARY_BIN_DIR is not set");
  return std::string(folder) + "/tessary-diskimage";
}

ToolRun runTool(const std::vector<std::string>& arguments, std::string_view input,
                const std::map<std::string, std::string>& environment) {
  return runProgram(toolPath(), arguments, input, environment);
}

// "abc" becomes four bytes, the last one zero; the std::string keeps the zero byte because its
// size counts it.
std::string passwordInput(std::string_view password) {
  std::string input(password);
  input.push_back('\0');
  return input;
}

}  // namespace tessary::test
