/*
 * Starts real children through SystemCommandRunner and checks what each child and the caller
 * observe: arguments, input, output, the kept tail of standard error, inherited descriptors,
 * signal state, process group, environment, and how failed starts, unread input and time limits
 * are reported. Shell scripts and standard tools act as the children, and /proc lets a child print
 * its own state. Several tests change process-wide state, such as closed standard streams, a
 * signal disposition or mask, or an environment variable, and put it back before asserting.
 * hasNoChildren and descriptor counts check that nothing is left unreaped or open afterwards.
 */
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
using namespace std::chrono_literals;

// Far more than any of these children needs: the limit is a backstop, not a pace.
constexpr std::chrono::milliseconds kTimeLimit = 60s;

// Both helpers copy byte for byte, with no encoding step, so NUL and non-ASCII bytes survive.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Builds a fresh runner for each call and passes the script as the single argument after -c.
CommandResult runShell(const std::string& script, std::optional<std::span<const std::uint8_t>> input = std::nullopt) {
  return SystemCommandRunner().run("/bin/sh", {"-c", script}, input, kTimeLimit);
}

// True when this process has no child at all, running or unreaped.
bool hasNoChildren() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// A nullopt input means no span is passed at all. An empty vector passes a span of length zero,
// and the suite keeps these two cases apart.
struct InputCase {
  const char* name;
  std::optional<std::vector<std::uint8_t>> input;
};

// gtest prints a failing parameter through this, so a report shows the case name instead of
// dumping 4096 bytes.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class RunnerInput : public testing::TestWithParam<InputCase> {};

// cat ends only at end of file, so returning at all shows the input was closed after writing.
TEST_P(RunnerInput, ChildReadsExactlyTheInputThenEndOfFile) {
  // The view stays nullopt for the absent case; otherwise it points into the parameter's vector,
  // which lives longer than the run.
  const std::optional<std::vector<std::uint8_t>>& input = GetParam().input;
  std::optional<std::span<const std::uint8_t>> view;
  if (input) view = *input;
  const CommandResult result = SystemCommandRunner().run("/bin/cat", {}, view, kTimeLimit);
  EXPECT_EQ(result.status, 0);
  // With no input, cat still has to reach end of file, so the expected output is empty.
  EXPECT_EQ(result.output, input.value_or(std::vector<std::uint8_t>{}));
}

// 16 rounds of 0 to 255 give 4096 bytes, with every value, NUL included, appearing 16 times.
std::vector<std::uint8_t> everyByteValue() {
  std::vector<std::uint8_t> all;
  for (int round = 0; round < 16; ++round) {
    for (int value = 0; value < 256; ++value) all.push_back(static_cast<std::uint8_t>(value));
  }
  return all;
}

// The generator makes each case name the test suffix, as in
// Cases/RunnerInput.ChildReadsExactlyTheInputThenEndOfFile/binary. The password case is 7 bytes
// because the length-taking string_view keeps its trailing NUL.
INSTANTIATE_TEST_SUITE_P(Cases, RunnerInput,
                         testing::Values(InputCase{"absent", std::nullopt},
                                         InputCase{"empty", std::vector<std::uint8_t>{}},
                                         InputCase{"password", bytes(std::string_view("secret\0", 7))},
                                         InputCase{"binary", everyByteValue()}),
                         [](const auto& param) { return std::string(param.param.name); });

// printf reuses the format for each operand, so every argument shows up in its own brackets.
// Through a shell, $HOME would expand, * would glob, the empty string would vanish and the lone
// quote would break the line.
TEST(SystemCommandRunner, PassesArgumentsVerbatimWithoutAShell) {
  const CommandResult result = SystemCommandRunner().run(
      "/usr/bin/printf", {"[%s]", "a b", "$HOME", "*", "", "it's", "\"q\"", "日本語"}, {}, kTimeLimit);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(text(result.output), "[a b][$HOME][*][][it's][\"q\"][日本語]");
}

// A signal death is reported as 128 plus the signal number; with SIGTERM as 15 that gives 143.
TEST(SystemCommandRunner, ReturnsStatusAndOutputOfAFailingChild) {
  struct Case {
    const char* script;
    std::int32_t status;
    const char* output;
  };
  for (const Case& c :
       {Case{"printf partial; exit 1", 1, "partial"}, Case{"exit 42", 42, ""},
        Case{"printf before; kill -TERM $$", 128 + SIGTERM, "before"}, Case{"kill -KILL $$", 128 + SIGKILL, ""}}) {
    // Output written before a nonzero exit or a kill must still come back, as "partial" and
    // "before" show.
    const CommandResult result = runShell(c.script);
    EXPECT_EQ(result.status, c.status) << c.script;
    EXPECT_EQ(text(result.output), c.output) << c.script;
  }
}

// Three million bytes is far more than a pipe buffers, so the child finishes only if the runner
// reads while it writes.
TEST(SystemCommandRunner, ReadsOutputLargerThanAPipeWhole) {
  const CommandResult result = runShell("head -c 3000000 /dev/zero | tr '\\0' 'o'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, std::vector<std::uint8_t>(3000000, 'o'));
}

TEST(SystemCommandRunner, KeepsTheEndOfStandardErrorApartFromTheOutput) {
  struct Case {
    const char* script;
    std::string output;
    std::string errorOutput;
  };
  // 100000 'e' bytes followed by "END\n" are cut to their last kMaximumErrorOutputBytes. With a
  // limit of 1000, that would be 996 'e' bytes and then the 4 bytes "END\n".
  const std::string tail = std::string(CommandResult::kMaximumErrorOutputBytes - 4, 'e') + "END\n";
  for (const Case& c :
       {Case{"echo kept >&2; exit 3", "", "kept\n"}, Case{"printf out; echo kept >&2; printf put", "output", "kept\n"},
        Case{"head -c 100000 /dev/zero | tr '\\0' e >&2; echo END >&2", "", tail}}) {
    // The second case writes "out" and "put" around a standard error line; they must join as
    // "output" with nothing from standard error in between.
    const CommandResult result = runShell(c.script);
    EXPECT_EQ(text(result.output), c.output) << c.script;
    EXPECT_EQ(result.errorOutput, c.errorOutput) << c.script;
  }
}

TEST(SystemCommandRunner, ServesInputOutputAndStandardErrorTogether) {
  // Each stream carries more than a pipe holds, in an order that stalls any runner serving one
  // stream at a time: the child writes all its output before it reads a byte.
  const std::vector<std::uint8_t> input(1 << 20, 'i');
  // wc -c counts the 1 << 20 = 1048576 input bytes, so the output ends in "1048576\n" after the
  // million 'o' bytes. Standard error keeps only its last kMaximumErrorOutputBytes, all of them
  // 'e'.
  const CommandResult result =
      runShell("head -c 1000000 /dev/zero | tr '\\0' e >&2; head -c 1000000 /dev/zero | tr '\\0' o; wc -c", input);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(text(result.output), std::string(1000000, 'o') + std::to_string(input.size()) + "\n");
  EXPECT_EQ(result.errorOutput, std::string(CommandResult::kMaximumErrorOutputBytes, 'e'));
}

TEST(SystemCommandRunner, ThrowsWhenTheChildCannotStart) {
  const tessary::test::TemporaryFolder directory;
  // The script has read and write permission but no execute bit, so starting it must fail with
  // permission_denied. Starting a directory fails the same way.
  const std::string notExecutable = directory / "tool";
  std::ofstream(notExecutable) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  struct Case {
    std::string executable;
    std::vector<std::string> arguments;
    std::errc error;
  };
  // The cases are: a missing file, a file without execute permission, a directory, a bare name
  // that is rejected as invalid_argument rather than looked up, and an argument with an embedded
  // NUL that no C string can carry.
  for (const Case& c :
       {Case{"/nonexistent/tessary-tool", {}, std::errc::no_such_file_or_directory},
        Case{notExecutable, {}, std::errc::permission_denied},
        Case{directory.path().string(), {}, std::errc::permission_denied}, Case{"sh", {}, std::errc::invalid_argument},
        Case{"/bin/echo", {std::string("a\0b", 3)}, std::errc::invalid_argument}}) {
    try {
      SystemCommandRunner().run(c.executable, c.arguments, std::nullopt, kTimeLimit);
      ADD_FAILURE() << c.executable << " started";
    } catch (const std::system_error& error) {
      EXPECT_TRUE(error.code() == c.error) << c.executable << ": " << error.what();
    }
  }
  // None of the failed starts may leave a process behind.
  EXPECT_TRUE(hasNoChildren());
}

TEST(SystemCommandRunner, ChildGetsOnlyTheThreeStandardStreams) {
  // Descriptors opened without O_CLOEXEC, as a careless library might, must not reach it either.
  const int inheritable = open("/dev/null", O_RDONLY);
  // pipe() sets no close-on-exec flag, so these two ends and the /dev/null descriptor are all
  // inheritable when the child is started.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_GE(inheritable, 0);

  // $$ is the shell, so the listing shows the shell's own descriptors. readlink then shows what
  // its standard input and output are connected to.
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
  // With 0, 1 and 2 closed, the runner's own pipes get the lowest free numbers, which are exactly
  // the slots the child's streams must end up in.
  close(STDIN_FILENO);
  close(STDOUT_FILENO);
  close(STDERR_FILENO);
  std::optional<CommandResult> result;
  std::string failure;
  const std::vector<std::uint8_t> input = bytes("through");
  // Any exception is kept as text, and the streams are restored before asserting, because gtest
  // itself writes to standard output and error.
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
  // "through" shows the input crossed cat. A pipe on descriptor 2 shows standard error was
  // connected even though the caller's slot 2 was closed.
  EXPECT_THAT(text(result->output), testing::MatchesRegex("throughpipe:\\[[0-9]+\\]\n"));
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

  // grep reads its own status file. SigBlk and SigIgn are hexadecimal masks of the blocked and
  // ignored signals.
  const CommandResult signals =
      SystemCommandRunner().run("/bin/grep", {"-E", "^Sig(Blk|Ign)", "/proc/self/status"}, {}, kTimeLimit);
  // Field 5 of /proc/PID/stat is the process group. echo $$ prints the shell's process ID, so two
  // equal lines mean the child leads a group of its own.
  const CommandResult group = runShell("cut -d' ' -f5 /proc/$$/stat; echo $$");

  pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
  sigaction(SIGPIPE, &previous, nullptr);

  // glibc's posix_spawn leaves its two internal signals (32 and 33) ignored in every child.
  unsigned long long blocked = ~0ULL;
  unsigned long long ignored = ~0ULL;
  // Both values start as all ones, so a parse that stopped early cannot pass as an empty mask. The
  // assert requires both fields.
  ASSERT_EQ(std::sscanf(text(signals.output).c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &blocked, &ignored), 2);
  EXPECT_EQ(blocked, 0U);
  EXPECT_EQ(ignored & ~0x180000000ULL, 0U);
  const std::string lines = text(group.output);
  const std::string processGroup = lines.substr(0, lines.find('\n'));
  // The expected text repeats the first line, so it only matches when the second line equals the
  // first.
  EXPECT_EQ(processGroup + "\n" + processGroup + "\n", lines);
}

TEST(SystemCommandRunner, ChildThatLeavesItsInputUnreadGivesEpipeNotSigpipe) {
  // Far more than a pipe holds, so the write must fail once the child has gone.
  const std::vector<std::uint8_t> input(4 << 20, 'x');
  try {
    // /bin/true exits without reading, so writing 4 MiB into its pipe must fail. The test requires
    // a std::system_error with broken_pipe, and the test process has to survive the write.
    SystemCommandRunner().run("/bin/true", {}, input, kTimeLimit);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::system_error& error) {
    EXPECT_TRUE(error.code() == std::errc::broken_pipe) << error.what();
  }
  // No SIGPIPE may stay pending afterwards, and SIGPIPE must not be left in the calling thread's
  // mask.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE is left pending";
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGPIPE), 0) << "SIGPIPE is left blocked";
  EXPECT_TRUE(hasNoChildren());
}

// Both counts list /proc/self/fd in the same way, so a descriptor used by the listing itself shows
// up in both counts.
std::size_t openDescriptorCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// These runs cover a clean exit, a nonzero exit, a kill, a failed start and unread input.
TEST(SystemCommandRunner, LeavesNoChildAndNoDescriptorBehind) {
  const std::size_t descriptorsBefore = openDescriptorCount();
  runShell("exit 0");
  runShell("exit 7");
  runShell("kill -KILL $$");
  EXPECT_THROW(SystemCommandRunner().run("/nonexistent/tessary-tool", {}, std::nullopt, kTimeLimit), std::system_error);
  const std::vector<std::uint8_t> unread(1 << 20, 'x');
  EXPECT_THROW(SystemCommandRunner().run("/bin/true", {}, unread, kTimeLimit), std::system_error);
  EXPECT_TRUE(hasNoChildren());
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

// "sh" becomes $0, so the extra arguments arrive as $1, $2 and so on. The function returns true
// only for a system_error carrying timed_out. A normal return or another code gives false, and any
// other exception type propagates.
bool throwsTimedOut(const std::string& script, std::chrono::milliseconds limit,
                    const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> all{"-c", script, "sh"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  try {
    SystemCommandRunner().run("/bin/sh", all, std::nullopt, limit);
  } catch (const std::system_error& error) {
    return error.code() == std::errc::timed_out;
  }
  return false;
}

// True while the process exists and has not ended (a zombie has ended).
bool isAlive(pid_t pid) {
  // A missing stat file counts as not alive.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name in parentheses may itself contain ')' or spaces, so the last ')' is searched
  // for. The state letter sits two characters after it.
  const std::size_t nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z';
}

// A process that was sent SIGKILL ends a moment later, not at once.
bool endsSoon(pid_t pid) {
  // 1000 checks 10 ms apart allow about 10 seconds before giving up.
  for (int check = 0; check < 1000 && isAlive(pid); ++check) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !isAlive(pid);
}

// The result stays 0 when the file is missing or holds no number, which the ASSERT_GT checks
// catch.
pid_t pidIn(const std::filesystem::path& file) {
  std::ifstream stream(file);
  pid_t pid = 0;
  stream >> pid;
  return pid;
}

TEST(SystemCommandRunner, EndsAChildThatOutlivesItsTimeLimit) {
  // Each script must end in timed_out within a 300 ms limit, and no child may be left behind.
  for (const char* script : {"sleep 1000",
                             // Exited, but a process it left keeps the output open.
                             "sleep 1000 & exit 0",
                             // Deaf to SIGTERM: SIGKILL follows.
                             "trap '' TERM; sleep 1000; sleep 1000"}) {
    EXPECT_TRUE(throwsTimedOut(script, 300ms)) << script;
    EXPECT_TRUE(hasNoChildren()) << script;
  }
}

TEST(SystemCommandRunner, AtTheTimeLimitEndsTheWholeGroupButNoOtherSession) {
  const tessary::test::TemporaryFolder directory;
  const std::string inGroup = directory / "group";
  const std::string inSession = directory / "session";

  // The two paths arrive as $1 and $2. wait keeps the shell running until the limit ends it.
  // setsid starts the second sleep in a new session and so outside the child's group.
  EXPECT_TRUE(throwsTimedOut("sleep 1000 & echo $! > \"$1\"; setsid sleep 1000 & echo $! > \"$2\"; wait", 2s,
                             {inGroup, inSession}));

  const pid_t groupMember = pidIn(inGroup);
  const pid_t daemon = pidIn(inSession);
  ASSERT_GT(groupMember, 0);
  ASSERT_GT(daemon, 0);
  EXPECT_TRUE(endsSoon(groupMember));
  EXPECT_TRUE(isAlive(daemon)) << "a process in a session of its own was ended";
  // The runner never ends this process, so the test kills it itself.
  kill(daemon, SIGKILL);
}

TEST(SystemCommandRunner, PassesTheEnvironmentOn) {
  // The variable is removed right after the run and before asserting. The leading newline in the
  // match requires it to start a line, so a longer variable name ending the same way cannot
  // satisfy it.
  ASSERT_EQ(setenv("TESSARY_RUNNER_PROBE", "probe value", 1), 0);
  const CommandResult result = SystemCommandRunner().run("/usr/bin/env", {}, std::nullopt, kTimeLimit);
  unsetenv("TESSARY_RUNNER_PROBE");
  EXPECT_THAT(text(result.output), HasSubstr("\nTESSARY_RUNNER_PROBE=probe value\n"));
}

// 8 threads with 20 runs each give 160 children. Each run uses its own runner object.
TEST(SystemCommandRunner, ConcurrentCallsStayIndependent) {
  constexpr int kThreads = 8;
  constexpr int kRunsPerThread = 20;
  std::vector<std::vector<std::string>> outputs(kThreads);
  {
    std::vector<std::jthread> threads;
    threads.reserve(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([thread, &outputs] {
        for (int run = 0; run < kRunsPerThread; ++run) {
          const std::string tag = std::to_string(thread) + "." + std::to_string(run);
          const std::vector<std::uint8_t> input = bytes("in" + tag);
          // The tag arrives as $1 and "5" as $2, which becomes the exit status.
          const CommandResult result = SystemCommandRunner().run(
              "/bin/sh", {"-c", R"(cat; printf ' out%s\n' "$1"; ls /proc/$$/fd; exit $2)", "sh", tag, "5"}, input,
              kTimeLimit);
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
      std::string expected = "in" + tag;
      // For thread 0, run 3, this gives "in0.3 out0.3\n0\n1\n2\n 5": the input, the tag, exactly
      // three descriptors and the status.
      expected.append(" out").append(tag).append("\n0\n1\n2\n 5");
      EXPECT_EQ(outputs[static_cast<std::size_t>(thread)][static_cast<std::size_t>(run)], expected);
    }
  }
  EXPECT_TRUE(hasNoChildren());
}

}  // namespace
