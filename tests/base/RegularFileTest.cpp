/*
 * Checks the bounded file readers. readRegularFileIfPresent opens a name relative to a folder
 * descriptor, following or refusing a final symbolic link; it gives nullopt when nothing is there
 * and throws a system_error with an errno for anything that is not a regular file within the
 * limit. tryReadRegularFile turns every such case into nullopt, and readRegularFileStart reads at
 * most a prefix. readToEnd reads a descriptor up to a bound and reports whether it reached the end
 * or went over.
 */
#include "TessaryBase/ReadToEnd.h"
#include "TessaryBase/RegularFile.h"
#include "TessaryBase/UniqueFd.h"

#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace {

using tessary::test::TemporaryFolder;
using tessarybase::FinalLink;
using tessarybase::readRegularFileIfPresent;
using tessarybase::tryReadRegularFile;
namespace fs = std::filesystem;

// Small enough that "large", one byte longer, goes over it.
constexpr std::size_t kLimit = 64;

void write(const fs::path& file, const std::string& content) { std::ofstream(file, std::ios::binary) << content; }

// What a read gave: the content, "none", or the error number's name and the text.
std::string outcome(const std::function<std::optional<std::string>()>& read) {
  try {
    // value_or("none") gives absent and present results one string form; a thrown error is
    // rendered the way errorOf builds it, so every case compares as a plain string.
    return read().value_or("none");
  } catch (const std::system_error& error) {
    return std::string("error ") + std::to_string(error.code().value()) + ": " + error.what();
  }
}

// The expected text is built with system_error's own what() around the given prefix, so exact
// messages are compared without knowing the system's wording for each errno.
std::string errorOf(int number, const char* what) {
  return "error " + std::to_string(number) + ": " + std::system_error(number, std::system_category(), what).what();
}

class RegularFileRead : public testing::Test {
protected:
  void SetUp() override {
    write(folder_ / "file", "content");
    write(folder_ / "large", std::string(kLimit + 1, 'x'));
    fs::create_directory(folder_ / "folder");
    // The fifo has no writer, so an ordinary blocking open for reading would wait forever; the
    // fifo case passing shows the reader does not wait.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink("file", folder_ / "link");
    // "gone" does not exist, so this link leads nowhere: followed it gives ENOENT, and refused it
    // gives ELOOP like any other link.
    fs::create_symlink("gone", folder_ / "dangling");
  }

  std::string read(const char* name, FinalLink finalLink) const {
    return outcome([&] { return readRegularFileIfPresent(folderFd_.get(), name, kLimit, finalLink); });
  }

  const TemporaryFolder folder_;
  // Reads name their file relative to this directory descriptor; O_CLOEXEC keeps it out of any
  // child process.
  const tessarybase::UniqueFd folderFd_{::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
};

// One reader serves settings (links followed) and images (links refused): each place says what
// it holds, and none of them blocks.
TEST_F(RegularFileRead, SaysWhatIsInTheFilesPlace) {
  struct Case {
    const char* name;
    FinalLink finalLink;
    std::string expected;
  };
  const Case cases[] = {
      {"file", FinalLink::follow, "content"},
      {"file", FinalLink::refuse, "content"},
      {"absent", FinalLink::follow, "none"},
      {"absent", FinalLink::refuse, "none"},
      {"link", FinalLink::follow, "content"},
      {"link", FinalLink::refuse, errorOf(ELOOP, "cannot open the file")},
      {"dangling", FinalLink::follow, errorOf(ENOENT, "a link that leads nowhere")},
      {"dangling", FinalLink::refuse, errorOf(ELOOP, "cannot open the file")},
      {"folder", FinalLink::follow, errorOf(EISDIR, "a folder in the file's place")},
      {"fifo", FinalLink::follow, errorOf(EINVAL, "not a regular file")},
      {"large", FinalLink::follow, errorOf(EFBIG, "larger than any such file")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.name, c.finalLink), c.expected) << c.name << (c.finalLink == FinalLink::refuse ? " refused" : "");
  }
}

TEST_F(RegularFileRead, TheLenientReadGivesNoneForAnythingButTheFile) {
  EXPECT_EQ(tryReadRegularFile(folderFd_.get(), "file", kLimit), "content");
  // This overload takes a full path and follows the final link.
  EXPECT_EQ(tryReadRegularFile(folder_.path() / "link", kLimit), "content");
  for (const char* name : {"absent", "dangling", "folder", "fifo", "large"}) {
    EXPECT_EQ(tryReadRegularFile(folderFd_.get(), name, kLimit), std::nullopt) << name;
  }
}

// Files in /proc report no size; only reading tells, and the bound holds all the same.
TEST(RegularFile, ReadsProcFilesWholeAndWithinTheBound) {
  // A 1 << 20 (1 MiB) bound easily holds the status file; the second call's 16 bytes does not, so
  // EFBIG is thrown even though the file reports size zero.
  const std::optional<std::string> status = readRegularFileIfPresent("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("\nPid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos);
  EXPECT_EQ(outcome([] { return readRegularFileIfPresent("/proc/self/status", 16); }),
            errorOf(EFBIG, "larger than any such file"));
}

TEST(RegularFile, ReadsTheStartOfARegularFileOnly) {
  const TemporaryFolder folder;
  write(folder.path() / "script", "#!/bin/sh\necho hello\n");
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(tessarybase::readRegularFileStart(folder.path() / "script", 9), "#!/bin/sh");
  EXPECT_EQ(tessarybase::readRegularFileStart(folder.path() / "script", 100), "#!/bin/sh\necho hello\n");
  // A fifo and an absent file both give nullopt rather than throwing.
  EXPECT_EQ(tessarybase::readRegularFileStart(folder.path() / "fifo", 9), std::nullopt);
  EXPECT_EQ(tessarybase::readRegularFileStart(folder.path() / "absent", 9), std::nullopt);
}

// A pipe has no size: the read stops once more than the bound has come, and says so.
TEST(ReadToEnd, StopsAPipeThatGivesMoreThanTheBound) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const tessarybase::UniqueFd readEnd(ends[0]);
  tessarybase::UniqueFd writeEnd(ends[1]);
  // The write end is closed after the write, so the reader sees end of file after exactly 10
  // bytes; 10 equals the bound, and equal counts as within.
  ASSERT_EQ(::write(writeEnd.get(), "0123456789", 10), 10);
  writeEnd.reset();

  std::string within;
  EXPECT_EQ(tessarybase::readToEnd(readEnd.get(), 10, within, "reading"), tessarybase::ReadEnd::endOfFile);
  EXPECT_EQ(within, "0123456789");

  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const tessarybase::UniqueFd secondRead(ends[0]);
  writeEnd = tessarybase::UniqueFd(ends[1]);
  ASSERT_EQ(::write(writeEnd.get(), "0123456789", 10), 10);
  tessarybase::SecretBuffer over;
  // The writer stays open: a read that waited for the end would never return.
  EXPECT_EQ(tessarybase::readToEnd(secondRead.get(), 9, over, "reading"), tessarybase::ReadEnd::overLimit);
  EXPECT_EQ(over.size(), 10U);
}

TEST(ReadToEnd, AFailedReadSaysWhatWasBeingRead) {
  try {
    std::string into;
    // -1 is never a valid descriptor, so the read fails with EBADF, and the message must begin
    // with the given text followed by ": ".
    tessarybase::readToEnd(-1, 10, into, "cannot read the input");
    ADD_FAILURE() << "read from no descriptor";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::bad_file_descriptor);
    EXPECT_EQ(std::string(error.what()).rfind("cannot read the input: ", 0), 0U) << error.what();
  }
}

}  // namespace
