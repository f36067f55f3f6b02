/*
 * Shared helpers for the vault benchmarks: a FUSE check, the path of the built disk-image tool, a
 * scratch folder that HOME points into, and a runner that spawns PATH programs with piped input.
 * The bare gocryptfs helpers pass the password plus a newline through runOrExit. Scratch's
 * destructor unmounts what is left below it before its folder member is destroyed. Every failure
 * ends the process with status 1 through exitWith.
 */
#include "BenchSupport.h"

#include "fixtures/MountTable.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace tessary::bench {
namespace {

[[noreturn]] void exitWith(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

}  // namespace

void requireFuse() {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    exitWith("cannot use /dev/fuse here, so no vault can be mounted: nothing to measure");
  }
}

std::string toolPath() {
  // build/bench/NAME -> build/bin/tessary-diskimage
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::filesystem::path tool = self.parent_path().parent_path() / "bin" / "tessary-diskimage";
  if (!std::filesystem::exists(tool)) exitWith("tessary-diskimage is not built: " + tool.string());
  return tool;
}

Scratch::Scratch(const std::filesystem::path& parent) : folder_("tessary-bench", parent) {
  // The environment is overwritten, so every child later spawned with environ sees this HOME.
  std::filesystem::create_directory(root() / "home");
  ::setenv("HOME", (root() / "home").c_str(), 1);
}

Scratch::~Scratch() {
  std::vector<test::MountEntry> mounts = test::mountsBelow(root());
  // A parent mount cannot be undone while a nested one is still on it.
  std::reverse(mounts.begin(), mounts.end());  // innermost first
  for (const test::MountEntry& mount : mounts) {
    runOrExit({"fusermount3", "-u", "--", mount.mountPoint});
  }
}

void runOrExit(const std::vector<std::string>& arguments, std::string_view input) {
  int ends[2];
  // O_CLOEXEC keeps the write end out of the child; otherwise the child would never see end of
  // input. The dup2 onto stdin drops the flag for that copy.
  if (::pipe2(ends, O_CLOEXEC) != 0) exitWith("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Standard error is duplicated from the already redirected standard output, so both go to
  // /dev/null.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The copies give mutable char pointers for argv.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (spawned != 0) exitWith("cannot start " + arguments.front());
  while (!input.empty()) {
    const ssize_t written = ::write(ends[1], input.data(), input.size());
    // A failed write stops the feeding; the exit status still decides success.
    if (written <= 0) break;
    input.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(ends[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Death by a signal counts as failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) exitWith(arguments.front() + " failed");
}

void initializeBareStore(const std::filesystem::path& store, std::string_view password) {
  std::filesystem::create_directories(store);
  runOrExit({"gocryptfs", "-init", "-q", "--", store}, std::string(password) + "\n");
}

void mountBareStore(const std::filesystem::path& store, const std::filesystem::path& mountPoint,
                    std::string_view password) {
  runOrExit({"gocryptfs", "-q", "-nosyslog", "--", store, mountPoint}, std::string(password) + "\n");
}

void unmountBare(const std::filesystem::path& mountPoint) { runOrExit({"fusermount3", "-u", "--", mountPoint}); }

}  // namespace tessary::bench
