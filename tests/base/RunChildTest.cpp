/*
 * Runs real children through runChild, mostly /bin/sh scripts, to check its behaviour. The checks
 * cover the process group and session asked for, lookup on PATH, discarded output and a root
 * working directory, input the child left unread, and the exit code as status. No child may be
 * left unreaped after a run or after a failed start.
 */
#include "TessaryBase/RegularFile.h"
#include "TessaryBase/RunChild.h"

#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using tessarybase::ChildCommand;
using tessarybase::ChildResult;
using tessarybase::runChild;
using namespace std::chrono_literals;

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// waitpid(-1, ..., WNOHANG) fails with ECHILD only when the process has no children at all,
// running or unreaped.
bool hasNoChildren() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

ChildResult runShell(const std::string& script, ChildCommand command = {}) {
  // The program name matches the lookup: a bare "sh" for a PATH search and "/bin/sh" otherwise.
  command.program = command.lookup == ChildCommand::Lookup::searchPath ? "sh" : "/bin/sh";
  command.arguments = {"-c", script};
  // A 60 s deadline and a 4096-byte bound on captured output.
  return runChild(command, std::nullopt, std::chrono::steady_clock::now() + 60s, 4096);
}

// The group, the session and the pid of a child started as asked.
struct Identity {
  std::string group;
  std::string session;
  std::string pid;
};

Identity identityOf(const ChildCommand& command) {
  // Fields 5 and 6 of /proc/<pid>/stat are the process group and the session, and $$ is the
  // shell's own pid; splitting on spaces holds because the command name "(sh)" contains none.
  std::istringstream words(text(runShell("echo $(cut -d' ' -f5,6 /proc/$$/stat) $$", command).output));
  Identity identity;
  words >> identity.group >> identity.session >> identity.pid;
  return identity;
}

TEST(RunChild, RunsInTheGroupAskedFor) {
  const std::string callersGroup = std::to_string(::getpgrp());
  const std::string callersSession = std::to_string(::getsid(0));

  // With callers the child shares the test's group and session; with own it leads a new group in
  // the same session; with ownSession it leads both a new session and a new group.
  const Identity inCallers = identityOf({.group = ChildCommand::Group::callers});
  EXPECT_EQ(inCallers.group, callersGroup);
  EXPECT_EQ(inCallers.session, callersSession);

  const Identity own = identityOf({.group = ChildCommand::Group::own});
  EXPECT_EQ(own.group, own.pid);
  EXPECT_EQ(own.session, callersSession);

  const Identity ownSession = identityOf({.group = ChildCommand::Group::ownSession});
  EXPECT_EQ(ownSession.group, ownSession.pid);
  EXPECT_EQ(ownSession.session, ownSession.pid);
}

// How a helper that may leave a daemon behind starts: found on PATH, in "/", its output nowhere.
TEST(RunChild, StartsAHelperAsAskedWithItsOutputDiscarded) {
  const tessary::test::TemporaryFolder folder;
  const std::string witness = folder / "witness";
  const ChildCommand helper{
      .lookup = ChildCommand::Lookup::searchPath, .output = ChildCommand::Output::discarded, .startsInRoot = true};
  // The script writes to both streams, then records its working directory and the targets of fd 1
  // and fd 2 in a file, since its own output is discarded.
  const ChildResult result = runShell(
      "echo out; echo errors >&2; output=$(readlink /proc/$$/fd/1); errors=$(readlink /proc/$$/fd/2); "
      "printf '%s\\n' \"$PWD\" \"$output\" \"$errors\" > '" +
          witness + "'",
      helper);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.output.empty());
  EXPECT_TRUE(result.errorTail.empty());
  EXPECT_EQ(tessarybase::tryReadRegularFile(witness, 1024), std::string("/\n/dev/null\n/dev/null\n"));
}

// A helper that stops reading early is told apart from a failure to write: the caller decides.
TEST(RunChild, NotesInputTheChildLeftUnreadAndStillWaitsForIt) {
  // 4 << 20 is 4 MiB, more than a pipe holds by default, so a child that exits without reading
  // leaves input unwritten.
  const std::vector<std::uint8_t> input(4 << 20, 'x');
  const ChildResult result =
      runChild({.program = "/bin/sh", .arguments = {"-c", "exit 3"}}, input, std::chrono::steady_clock::now() + 60s, 0);
  EXPECT_TRUE(result.inputRefused);
  EXPECT_EQ(result.status, 3);
  // Even with the write cut short, the child is still reaped.
  EXPECT_TRUE(hasNoChildren());

  const std::vector<std::uint8_t> small{'i', 'n'};
  const ChildResult taken =
      runChild({.program = "/bin/cat", .arguments = {}}, small, std::chrono::steady_clock::now() + 60s, 0);
  EXPECT_FALSE(taken.inputRefused);
  EXPECT_EQ(text(taken.output), "in");
}

TEST(RunChild, AProgramNotOnThePathIsNotFound) {
  ChildCommand missing;
  missing.program = "tessary-no-such-program";
  missing.lookup = ChildCommand::Lookup::searchPath;
  try {
    // A name not found on PATH gives ENOENT; the bare name under absolute lookup also throws, and
    // neither attempt leaves a child behind.
    runChild(missing, std::nullopt, tessarybase::kNoDeadline, 0);
    ADD_FAILURE() << "started";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
  missing.lookup = ChildCommand::Lookup::absolutePath;
  EXPECT_THROW(runChild(missing, std::nullopt, tessarybase::kNoDeadline, 0), std::system_error);
  EXPECT_TRUE(hasNoChildren());
}

}  // namespace
