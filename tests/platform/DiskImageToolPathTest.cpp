// Where the program finds the disk-image tool: beside itself in the build tree, else in the
// libexec folder of the prefix it is installed in.
#include "platform/linux/DiskImageToolPath.h"
#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace corvina {
namespace {

namespace fs = std::filesystem;

void makeProgram(const fs::path& file, fs::perms permissions = fs::perms::owner_all) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  fs::permissions(file, permissions);
}

TEST(DiskImageToolPathTest, BesideTheProgramElseInLibexec) {
  const tessary::test::TemporaryFolder prefix;
  const fs::path bin = prefix.path() / "bin";
  const fs::path installed = prefix.path() / "libexec" / "tessary" / "tessary-diskimage";
  fs::create_directories(bin);
  EXPECT_EQ(diskImageToolPath(bin), installed);  // neither: where it belongs

  makeProgram(installed);
  EXPECT_EQ(diskImageToolPath(bin), installed);

  // Beside it, but not a program: not taken.
  makeProgram(bin / "tessary-diskimage", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(diskImageToolPath(bin), installed);
  fs::remove(bin / "tessary-diskimage");
  fs::create_directory(bin / "tessary-diskimage");
  EXPECT_EQ(diskImageToolPath(bin), installed);
  fs::remove(bin / "tessary-diskimage");

  makeProgram(bin / "tessary-diskimage");
  EXPECT_EQ(diskImageToolPath(bin), bin / "tessary-diskimage");
}

}  // namespace
}  // namespace corvina
