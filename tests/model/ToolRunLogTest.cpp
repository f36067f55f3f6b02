// What the log says about each run of the disk-image tool, and what it never says.

#include "ModelTest.h"

#include "model/LoggingCommandRunner.h"

#include "fakes/LogCapture.h"
#include "fixtures/TemporaryFolder.h"

#include "LockCore/SystemCommandRunner.h"

#include <QString>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

namespace corvina {
namespace {

using testing::HasSubstr;
using testing::Not;
using namespace std::chrono_literals;

// The log category name: LogCapture is built with it, and every test reads lines back under the
// same name.
const QString kVault = QStringLiteral("tessary.vault");

// Copies each byte into one char so that output can be compared with a string literal.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Runs real shell scripts through the logging wrapper around the system runner, so every logged
// line comes from an actual process.
class ToolRunLogTest : public testing::Test {
protected:
  // Runs a tool whose body is the script as "attach IMAGE -stdinpass", the input on its standard
  // input.
  lockcore::CommandResult attach(const std::string& script, std::string_view input = "Secret-Pass-77",
                                 std::chrono::milliseconds timeLimit = 60s) {
    // The script file is rewritten on each call, so each attach runs the script it was given.
    const std::string tool = folder / "tool";
    std::ofstream(tool) << "#!/bin/sh\n" << script << "\n";
    // Owner read, write and execute let the file run through its "#!/bin/sh" line.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    // The span only views the input's bytes, which stay alive until run returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    // Only the verb "attach" may reach the log; the image path and the flag must not.
    return runner.run(tool, {"attach", "/home/ana/Private.sparsebundle", "-stdinpass"}, bytes, timeLimit);
  }

  // The runner's error code, when it threw one.
  std::optional<std::error_code> errorOf(const std::function<void()>& run) {
    try {
      run();
    } catch (const std::system_error& error) {
      return error.code();
    }
    return std::nullopt;
  }

  tessary::test::TemporaryFolder folder;
  fakes::LogCapture log{{kVault}};
  LoggingCommandRunner runner{std::make_shared<lockcore::SystemCommandRunner>()};
};

TEST_F(ToolRunLogTest, ARunIsLoggedWithItsVerbStatusDurationAndStandardError) {
  // The script reads and discards all of standard input before answering.
  const lockcore::CommandResult passed = attach("cat >/dev/null; printf '<plist/>'");
  const lockcore::CommandResult failed = attach("cat >/dev/null; echo 'wrong password' >&2; exit 12");

  EXPECT_EQ(text(passed.output), "<plist/>");
  EXPECT_EQ(failed.status, 12);
  // The script writes only to standard error, so output is empty.
  EXPECT_TRUE(failed.output.empty()) << "standard error must not reach the caller's output";
  const QStringList lines = log.lines(kVault);
  ASSERT_EQ(lines.size(), 2);
  // Status 0 is logged at debug level, and anything may follow the duration.
  EXPECT_THAT(lines[0].toStdString(), testing::MatchesRegex(R"(debug: tool attach: status 0 in [0-9]+ ms.*)"));
  // A nonzero status is a warning with standard error quoted; the newline from echo appears
  // escaped as backslash-n.
  EXPECT_THAT(lines[1].toStdString(), testing::MatchesRegex(R"(warning: tool attach: status 12 in [0-9]+ ms, )"
                                                            R"(standard error "wrong password\\n")"));
}

TEST_F(ToolRunLogTest, ARunThatThrowsIsLoggedAndTheErrorPassedOn) {
  // exec replaces the shell with a sleep that outlasts the 200 ms limit, so the runner throws
  // ETIMEDOUT.
  EXPECT_EQ(errorOf([this] { attach("exec sleep 1000", {}, 200ms); }),
            std::error_code(ETIMEDOUT, std::system_category()));
  // A program that does not exist makes the runner throw ENOENT, with no input given.
  EXPECT_EQ(errorOf([this] {
              runner.run("/nonexistent/tessary-diskimage", {"info", "-plist"}, std::nullopt, 60s);
            }),
            std::error_code(ENOENT, std::system_category()));

  const QStringList lines = log.lines(kVault);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_THAT(lines[0].toStdString(), testing::MatchesRegex(R"(warning: tool attach failed after [0-9]+ ms: .+)"));
  EXPECT_THAT(lines[1].toStdString(), testing::MatchesRegex(R"(warning: tool info failed after [0-9]+ ms: .+)"));
}

TEST_F(ToolRunLogTest, NeitherTheInputNorTheOtherArgumentsAreLogged) {
  // cat copies the password to standard output, which must not be logged either.
  attach("cat; exit 1");
  attach("cat >/dev/null; echo failed >&2; exit 3");
  errorOf([this] { attach("exec sleep 1000", "Secret-Pass-77", 200ms); });

  const QStringList lines = log.lines(kVault);
  EXPECT_EQ(lines.size(), 3);
  EXPECT_THAT(lines.join(QLatin1Char('\n')).toStdString(), Not(HasSubstr("Secret-Pass")));
  EXPECT_THAT(lines.join(QLatin1Char('\n')).toStdString(), Not(HasSubstr("Private")));
}

// Checks that the model's own tool runs reach the same log category.
class ModelToolLogTest : public ModelTest {
protected:
  fakes::LogCapture log{{kVault}};
};

TEST_F(ModelToolLogTest, TheModelsToolRunsAreLogged) {
  AppModel& model = start();
  fakes::finish(model.refresh());
  // The refresh runs "info", which succeeds with status 0.
  EXPECT_THAT(log.lines(kVault).join(QLatin1Char('\n')).toStdString(), HasSubstr("tool info: status 0"));
}

}  // namespace
}  // namespace corvina
