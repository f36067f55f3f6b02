#include "LockCore/SystemCommandRunner.h"

#include "fixtures/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using lockcore::CommandResult;
using lockcore::SystemCommandRunner;
using testing::HasSubstr;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

CommandResult runShell(const std::string& script, std::optional<std::span<const std::uint8_t>> input = std::nullopt) {
  return SystemCommandRunner().run("/bin/sh", {"-c", script}, input);
}

// True when this process has no child at all, running or unreaped.
bool hasNoChildren() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

struct InputCase {
  const char* name;
  std::optional<std::vector<std::uint8_t>> input;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class RunnerInput : public testing::TestWithParam<InputCase> {};

// cat ends only at end of file, so returning at all shows the input was closed after writing.
TEST_P(RunnerInput, ChildReadsExactlyTheInputThenEndOfFile) {
  const std::optional<std::vector<std::uint8_t>>& input = GetParam().input;
  std::optional<std::span<const std::uint8_t>> view;
  if (input) view = *input;
  const CommandResult result = SystemCommandRunner().run("/bin/cat", {}, view);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, input.value_or(std::vector<std::uint8_t>{}));
}

std::vector<std::uint8_t> everyByteValue() {
  std::vector<std::uint8_t> all;
  for (int round = 0; round < 16; ++round) {
    for (int value = 0; value < 256; ++value) all.push_back(static_cast<std::uint8_t>(value));
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunnerInput,
                         testing::Values(InputCase{"absent", std::nullopt},
                                         InputCase{"empty", std::vector<std::uint8_t>{}},
                                         InputCase{"password", bytes(std::string_view("secret\0", 7))},
                                         InputCase{"binary", everyByteValue()}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SystemCommandRunner, PassesArgumentsVerbatimWithoutAShell) {
  const CommandResult result =
      SystemCommandRunner().run("/usr/bin/printf", {"[%s]", "a b", "$HOME", "*", "", "it's", "\"q\"", "日本語"}, {});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(text(result.output), "[a b][$HOME][*][][it's][\"q\"][日本語]");
}

TEST(SystemCommandRunner, ReturnsStatusAndOutputOfAFailingChild) {
  struct Case {
    const char* script;
    std::int32_t status;
    const char* output;
  };
  for (const Case& c :
       {Case{"printf partial; exit 1", 1, "partial"}, Case{"exit 42", 42, ""},
        Case{"printf before; kill -TERM $$", 128 + SIGTERM, "before"}, Case{"kill -KILL $$", 128 + SIGKILL, ""}}) {
    const CommandResult result = runShell(c.script);
    EXPECT_EQ(result.status, c.status) << c.script;
    EXPECT_EQ(text(result.output), c.output) << c.script;
  }
}

TEST(SystemCommandRunner, ReadsOutputLargerThanAPipeWhole) {
  const CommandResult result = runShell("head -c 3000000 /dev/zero | tr '\\0' 'o'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, std::vector<std::uint8_t>(3000000, 'o'));
}

TEST(SystemCommandRunner, DiscardsStandardError) {
  const CommandResult result = runShell("echo lost >&2; readlink /proc/self/fd/2 >&2; exit 3");
  EXPECT_EQ(result.status, 3);
  EXPECT_TRUE(result.output.empty());
  EXPECT_EQ(text(runShell("readlink /proc/$$/fd/2").output), "/dev/null\n");
}

TEST(SystemCommandRunner, ThrowsWhenTheChildCannotStart) {
  const tessary::test::TemporaryFolder directory;
  const std::string notExecutable = directory / "tool";
  std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  struct Case {
    std::string executable;
    std::vector<std::string> arguments;
    std::errc error;
  };
  for (const Case& c :
       {Case{"/nonexistent/tessary-tool", {}, std::errc::no_such_file_or_directory},
        Case{notExecutable, {}, std::errc::permission_denied},
        Case{directory.path().string(), {}, std::errc::permission_denied}, Case{"sh", {}, std::errc::invalid_argument},
        Case{"/bin/echo", {std::string("a\0b", 3)}, std::errc::invalid_argument}}) {
    try {
      SystemCommandRunner().run(c.executable, c.arguments, std::nullopt);
      ADD_FAILURE() << c.executable << " started";
    } catch (const std::system_error& error) {
      EXPECT_TRUE(error.code() == c.error) << c.executable << ": " << error.what();
    }
  }
  EXPECT_TRUE(hasNoChildren());
}

TEST(SystemCommandRunner, ChildGetsOnlyTheThreeStandardStreams) {
  // Descriptors opened without O_CLOEXEC, as a careless library might, must not reach it either.
  const int inheritable = open("/dev/null", O_RDONLY);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_GE(inheritable, 0);

  const CommandResult result = runShell("ls /proc/$$/fd; readlink /proc/$$/fd/0 /proc/$$/fd/1");
  close(inheritable);
  close(pipeEnds[0]);
  close(pipeEnds[1]);

  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(text(result.output), testing::MatchesRegex("0\n1\n2\npipe:\\[[0-9]+\\]\npipe:\\[[0-9]+\\]\n"));
}

TEST(SystemCommandRunner, WorksWhenTheCallersStandardStreamsAreClosed) {
  // A parent started with 0, 1 and 2 closed gets them back from pipe2() for the child's pipes.
  const int savedInput = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
  const int savedOutput = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
  const int savedError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  close(STDIN_FILENO);
  close(STDOUT_FILENO);
  close(STDERR_FILENO);
  std::optional<CommandResult> result;
  std::string failure;
  const std::vector<std::uint8_t> input = bytes("through");
  try {
    result = runShell("cat; readlink /proc/$$/fd/2", input);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  dup2(savedInput, STDIN_FILENO);
  dup2(savedOutput, STDOUT_FILENO);
  dup2(savedError, STDERR_FILENO);
  close(savedInput);
  close(savedOutput);
  close(savedError);

  ASSERT_TRUE(result) << failure;
  EXPECT_EQ(text(result->output), "through/dev/null\n");
}

TEST(SystemCommandRunner, ChildStartsWithDefaultSignalsInItsOwnProcessGroup) {
  // The caller ignores SIGPIPE and blocks SIGUSR1, as applications commonly do.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGPIPE, &ignore, &previous);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, nullptr);

  const CommandResult signals =
      SystemCommandRunner().run("/bin/grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}, {});
  const CommandResult group = runShell("cut -d' ' -f5 /proc/$$/stat; echo $$");

  pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
  sigaction(SIGPIPE, &previous, nullptr);

  // glibc's posix_spawn leaves its two internal signals (32 and 33) ignored in every child.
  unsigned long long blocked = ~0ULL;
  unsigned long long ignored = ~0ULL;
  ASSERT_EQ(std::sscanf(text(signals.output).c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &blocked, &ignored), 2);
  EXPECT_EQ(blocked, 0U);
  EXPECT_EQ(ignored & ~0x180000000ULL, 0U);
  const std::string lines = text(group.output);
  const std::string processGroup = lines.substr(0, lines.find('\n'));
  EXPECT_EQ(processGroup + "\n" + processGroup + "\n", lines);
}

TEST(SystemCommandRunner, ChildThatLeavesItsInputUnreadGivesEpipeNotSigpipe) {
  // Far more than a pipe holds, so the write must fail once the child has gone.
  const std::vector<std::uint8_t> input(4 << 20, 'x');
  try {
    SystemCommandRunner().run("/bin/true", {}, input);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::system_error& error) {
    EXPECT_TRUE(error.code() == std::errc::broken_pipe) << error.what();
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE is left pending";
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGPIPE), 0) << "SIGPIPE is left blocked";
  EXPECT_TRUE(hasNoChildren());
}

std::size_t openDescriptorCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(SystemCommandRunner, LeavesNoChildAndNoDescriptorBehind) {
  const std::size_t descriptorsBefore = openDescriptorCount();
  runShell("exit 0");
  runShell("exit 7");
  runShell("kill -KILL $$");
  EXPECT_THROW(SystemCommandRunner().run("/nonexistent/tessary-tool", {}, std::nullopt), std::system_error);
  const std::vector<std::uint8_t> unread(1 << 20, 'x');
  EXPECT_THROW(SystemCommandRunner().run("/bin/true", {}, unread), std::system_error);
  EXPECT_TRUE(hasNoChildren());
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

TEST(SystemCommandRunner, PassesTheEnvironmentOn) {
  ASSERT_EQ(setenv("TESSARY_RUNNER_PROBE", "probe value", 1), 0);
  const CommandResult result = SystemCommandRunner().run("/usr/bin/env", {}, std::nullopt);
  unsetenv("TESSARY_RUNNER_PROBE");
  EXPECT_THAT(text(result.output), HasSubstr("\nTESSARY_RUNNER_PROBE=probe value\n"));
}

TEST(SystemCommandRunner, ConcurrentCallsStayIndependent) {
  constexpr int kThreads = 8;
  constexpr int kRunsPerThread = 20;
  std::vector<std::vector<std::string>> outputs(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([thread, &outputs] {
        for (int run = 0; run < kRunsPerThread; ++run) {
          const std::string tag = std::to_string(thread) + "." + std::to_string(run);
          const std::vector<std::uint8_t> input = bytes("in" + tag);
          const CommandResult result = SystemCommandRunner().run(
              "/bin/sh", {"-c", "cat; printf ' out%s\\n' \"$1\"; ls /proc/$$/fd; exit $2", "sh", tag, "5"}, input);
          outputs[static_cast<std::size_t>(thread)].push_back(text(result.output) + " " +
                                                              std::to_string(result.status));
        }
      });
    }
  }
  for (int thread = 0; thread < kThreads; ++thread) {
    for (int run = 0; run < kRunsPerThread; ++run) {
      const std::string tag = std::to_string(thread) + "." + std::to_string(run);
      // Each child sees its own input and none of the pipes of the children started beside it.
      EXPECT_EQ(outputs[static_cast<std::size_t>(thread)][static_cast<std::size_t>(run)],
                "in" + tag + " out" + tag + "\n0\n1\n2\n 5");
    }
  }
  EXPECT_TRUE(hasNoChildren());
}

}  // namespace
