// Start at login: the XDG autostart entry written, read back as the desktop reads it, and
// removed, in a private config folder, with odd things in its place.
#include "platform/linux/GLibPointers.h"
#include "platform/linux/XdgAutostart.h"
#include "fixtures/OtherUser.h"
#include "fixtures/TemporaryFolder.h"
#include "TestApplication.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace corvina {
namespace {

namespace fs = std::filesystem;

// Reads the whole file into a string.
std::string contentOf(const fs::path& file) {
  std::ifstream stream(file);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The entry's program and arguments as GLib's desktop-entry parser reads them.
std::string parsedCommand(const fs::path& entry) {
  // GLib rejects an entry whose program does not exist, which is reported as "(unreadable)".
  const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(entry.c_str()));
  if (!info) return "(unreadable)";
  gchar** parsed = nullptr;
  // Splits the Exec command line by shell quoting rules, the way a desktop would launch it.
  if (!g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info.get())), nullptr, &parsed, nullptr)) {
    return "(unparsable)";
  }
  const GStrvPtr argv(parsed);
  std::string joined;
  // Each argument is bracketed so that spaces inside one stay visible, for example "[/x/My
  // Apps/tessary][--background]".
  for (gchar** argument = argv.get(); *argument != nullptr; ++argument) joined += std::string("[") + *argument + "]";
  return joined;
}

bool isRegularFile(const fs::path& path) {
  struct stat status {};
  // lstat does not follow links, so a link to a regular file does not count.
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

class AutostartTest : public testing::Test {
protected:
  // Inside the temporary home, and not created here.
  fs::path folder() const { return home_.path() / "config" / "autostart"; }
  XdgAutostart autostart(const std::string& program = "/usr/bin/tessary") const {
    return XdgAutostart(folder(), program);
  }
  // An executable file in the test's folder: GLib reads only entries whose program exists.
  std::string program(const std::string& relative) const {
    const fs::path file = home_.path() / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    fs::permissions(file, fs::perms::owner_all);
    return file.string();
  }

  tessary::test::TemporaryFolder home_;
};

TEST_F(AutostartTest, TurningOnWritesAnEntryThatStartsTheTrayOnlyAndTurningOffRemovesIt) {
  const std::string tessary = program("bin/tessary");
  XdgAutostart entry = autostart(tessary);
  entry.setEnabled(true);
  ASSERT_TRUE(isRegularFile(entry.entryFile()));
  EXPECT_EQ(entry.entryFile().filename(), "org.tessary.Tessary.desktop");
  const std::string text = contentOf(entry.entryFile());
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=" + tessary + " --background\n"), std::string::npos) << text;
  EXPECT_EQ(parsedCommand(entry.entryFile()), "[" + tessary + "][--background]");
  // The folder is created with owner-only permissions, 0700.
  EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Enabling again writes the same content.
  entry.setEnabled(true);  // again: the same entry
  EXPECT_EQ(contentOf(entry.entryFile()), text);

  entry.setEnabled(false);
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry.entryFile())));
  // Disabling is harmless when the entry is already gone, and also when the whole folder is gone.
  EXPECT_NO_THROW(entry.setEnabled(false));  // nothing left to remove
  fs::remove_all(home_.path() / "config");
  EXPECT_NO_THROW(entry.setEnabled(false));  // nor a folder
}

TEST_F(AutostartTest, ProgramPathsWithOddCharactersStartThatVeryProgram) {
  // Spaces, quotes, $, backticks, backslashes and non-ASCII text must all survive quoting and
  // start exactly this program.
  for (const std::string relative : {"My Apps/tessary", R"("quoted" $HOME `x` back\slash/tessary)", "日本語/tessary"}) {
    SCOPED_TRACE(relative);
    const std::string odd = program(relative);
    XdgAutostart entry = autostart(odd);
    entry.setEnabled(true);
    EXPECT_EQ(parsedCommand(entry.entryFile()), "[" + odd + "][--background]");
  }
  const std::string before = contentOf(autostart().entryFile());
  // A newline or a percent sign cannot be written in an Exec line, so setEnabled throws
  // invalid_argument.
  for (const std::string unwritable : {"/home/a/new\nline/tessary", "/home/a/100%/tessary"}) {
    XdgAutostart entry = autostart(unwritable);
    EXPECT_THROW(entry.setEnabled(true), std::invalid_argument);
    // The entry left by the last loop is unchanged.
    EXPECT_EQ(contentOf(entry.entryFile()), before);  // the last good entry stays
  }
}

TEST_F(AutostartTest, ALinkOrFifoInItsPlaceIsReplacedAndRemovedNeverFollowed) {
  const XdgAutostart entry = autostart();
  fs::create_directories(folder());
  const fs::path victim = home_.path() / "victim.txt";
  std::ofstream(victim) << "keep me";

  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "fifo" : "link");
    // A fresh copy for each round, built from the same entry.
    XdgAutostart toggled = entry;
    if (fifo) {
      ASSERT_EQ(::mkfifo(entry.entryFile().c_str(), 0600), 0);
    } else {
      fs::create_symlink(victim, entry.entryFile());
    }
    toggled.setEnabled(true);  // a FIFO would block a write that opened it
    EXPECT_TRUE(isRegularFile(entry.entryFile()));
    // The link was replaced, not followed: the target keeps its text.
    EXPECT_EQ(contentOf(victim), "keep me");
    fs::remove(entry.entryFile());

    if (fifo) {
      ASSERT_EQ(::mkfifo(entry.entryFile().c_str(), 0600), 0);
    } else {
      fs::create_symlink(victim, entry.entryFile());
    }
    // Disabling must also remove the link or FIFO itself without touching the target.
    toggled.setEnabled(false);
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry.entryFile())));
    EXPECT_EQ(contentOf(victim), "keep me");
  }
}

TEST_F(AutostartTest, AFolderInItsPlaceIsAnErrorAndStays) {
  XdgAutostart entry = autostart();
  fs::create_directories(entry.entryFile() / "inside");
  // A directory where the entry goes is neither replaced nor removed, and both calls throw.
  EXPECT_THROW(entry.setEnabled(true), std::system_error);
  EXPECT_THROW(entry.setEnabled(false), std::system_error);
  EXPECT_TRUE(fs::is_directory(entry.entryFile() / "inside"));
}

// Desktops leave ~/.config/autostart 0755, or 0775 where each user has a group of their own:
// those take the entry. A folder another user could change does not, and what is in it stays.
TEST_F(AutostartTest, TheFolderMustBeTheUsersOwnThoughOthersMayReadIt) {
  using tessary::test::kOtherUser;
  struct Case {
    mode_t mode;
    uid_t owner;
    bool takesTheEntry;
  };
  // Owner-only, others may read, group may write, and anyone may write, the last of which is
  // refused.
  std::vector<Case> cases{
      {0700, ::geteuid(), true}, {0755, ::geteuid(), true}, {0775, ::geteuid(), true}, {0777, ::geteuid(), false}};
  // A folder owned by another user is tested only where ownership can be given away.
  if (tessary::test::canGiveAway()) cases.push_back({0755, kOtherUser, false});
  const XdgAutostart entry = autostart();
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << row.mode << std::dec << " owned by " << row.owner);
    fs::remove_all(folder());
    fs::create_directories(folder().parent_path());
    tessary::test::makeFolder(folder(), row.mode, row.owner);
    // Another program's entry must survive every case.
    std::ofstream(folder() / "theirs.desktop") << "[Desktop Entry]\n";
    XdgAutostart toggled = entry;
    if (row.takesTheEntry) {
      toggled.setEnabled(true);
      EXPECT_TRUE(isRegularFile(entry.entryFile()));
    } else {
      EXPECT_THROW(toggled.setEnabled(true), std::system_error);
      EXPECT_FALSE(fs::exists(fs::symlink_status(entry.entryFile())));
    }
    EXPECT_EQ(contentOf(folder() / "theirs.desktop"), "[Desktop Entry]\n");
    // setEnabled never changes the folder's mode.
    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::mask, static_cast<fs::perms>(row.mode));
  }
}

TEST_F(AutostartTest, TheFolderFollowsXdgConfigHomeWhenItIsAbsolute) {
  tessary::test::testApplication();
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The value is copied, since setenv may invalidate the pointer getenv returned.
  const std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
  EXPECT_EQ(XdgAutostart::forThisProgram().entryFile(), home_.path() / "autostart" / "org.tessary.Tessary.desktop");
  ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
  // A relative value is ignored, and the folder falls back to one under ".config".
  EXPECT_EQ(XdgAutostart::forThisProgram().entryFile().parent_path().parent_path().filename(), ".config");
  // Restores the variable so that later tests see the environment as it was.
  if (saved != nullptr) {
    ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace corvina
