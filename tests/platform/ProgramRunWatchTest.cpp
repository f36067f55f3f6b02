// Runs of watched program files, reported through inotify.
#include "platform/linux/ProgramRunWatch.h"

#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvina {
namespace {

namespace fs = std::filesystem;

// Runs the program through the shell with its output and errors discarded; a nonzero exit status
// fails the test at this assertion.
void run(const std::string& program) { ASSERT_EQ(std::system((program + " >/dev/null 2>&1").c_str()), 0); }

TEST(ProgramRunWatchTest, ReportsEachRunOfAWatchedProgramOnce) {
  const tessary::test::TemporaryFolder folder;
  const std::string watched = folder / "watched";
  const std::string other = folder / "other";
  // Both paths hold copies of the same binary, so only the path tells the watched program from the
  // other one.
  fs::copy_file("/bin/true", watched);
  fs::copy_file("/bin/true", other);
  ProgramRunWatch watch({watched});
  // Nothing has run since the watch started, so it answers no.
  EXPECT_FALSE(watch.takeRuns());

  run(other);
  EXPECT_FALSE(watch.takeRuns()) << "a program not watched";
  run(watched);
  EXPECT_TRUE(watch.takeRuns());
  EXPECT_FALSE(watch.takeRuns()) << "reported once";

  // An update puts a new file at the path: its runs are reported as well.
  const std::string update = folder / "update";
  fs::copy_file("/bin/true", update);
  // The rename puts a new file at the watched path, and the next takeRuns must answer yes once for
  // it; later runs of the new file are still reported.
  fs::rename(update, watched);
  EXPECT_TRUE(watch.takeRuns());
  EXPECT_FALSE(watch.takeRuns());
  run(watched);
  EXPECT_TRUE(watch.takeRuns());
}

TEST(ProgramRunWatchTest, AnswersYesWhileAFileCannotBeWatched) {
  const tessary::test::TemporaryFolder folder;
  ProgramRunWatch missing({folder / "missing"});
  // A path that cannot be watched makes takeRuns answer yes on every call, not just once.
  EXPECT_TRUE(missing.takeRuns());
  EXPECT_TRUE(missing.takeRuns());
  // A watch built with no paths has nothing to report and answers no.
  EXPECT_FALSE(ProgramRunWatch().takeRuns()) << "nothing to watch";
}

}  // namespace
}  // namespace corvina
