// How a process is tied to a desktop entry: the pieces that read /proc's text.
#include "platform/linux/AppScope.h"
#include "platform/linux/DesktopFileId.h"
#include "platform/linux/LaunchEnvironment.h"
#include "platform/linux/ProcStat.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <string>

namespace corvina {
namespace {

using namespace std::string_literals;

// One /proc/<pid>/cgroup text and the desktop entry ID expected from it, where nullptr means
// fromCgroup must find none.
struct CgroupCase {
  const char* description;
  const char* cgroup;
  const char* identifier;  // nullptr: none
};

TEST(AppScopeTest, NamesTheDesktopEntryOfTheProcesssOwnUnit) {
  // "\x2d" in a unit name stands for a dash, so "firefox\x2desr" gives "firefox-esr.desktop". The
  // trailing "-2345" and the launcher word "gnome" or "flatpak" are not part of the ID.
  const CgroupCase cases[] = {
      {"GNOME Shell launch, escaped dash",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox\\x2desr-2345.scope\n",
       "firefox-esr.desktop"},
      {"GNOME Shell launch, ID with its suffix",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Epiphany.desktop-190833.scope\n",
       "org.gnome.Epiphany.desktop"},
      {"flatpak",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.mozilla.firefox-12345.scope\n",
       "org.mozilla.firefox.desktop"},
      {"KDE scope without launcher",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.konsole-0f4b6a2c9e1d4b1e.scope\n",
       "org.kde.konsole.desktop"},
      {"KDE service with random suffix",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.dolphin@9f2c7e1a.service\n",
       "org.kde.dolphin.desktop"},
      {"systemd autostart service",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
       "app-org.gnome.Evolution\\x2dalarm\\x2dnotify@autostart.service\n",
       "org.gnome.Evolution-alarm-notify.desktop"},
      {"autostart service of systemd before 248",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
       "app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-autostart.service\n",
       "org.gnome.Evolution-alarm-notify.desktop"},
      // The tab's shell runs in a scope of its own, which names no application: it is not the
      // terminal's first process.
      {"terminal tab inside the terminal's slice",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/"
       "vte-spawn-2b8f3c1e-6a7d-4e0b-9c55-0d6f1f0e9a41.scope\n",
       nullptr},
      {"D-Bus activated application",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-dbus\\x2d:1.2\\x2dorg.gnome.Calculator.slice/"
       "dbus-:1.2-org.gnome.Calculator@0.service\n",
       "org.gnome.Calculator.desktop"},
      {"hybrid hierarchy: the unified line counts",
       "12:pids:/user.slice/user-1000.slice/user@1000.service\n"
       "1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Maps-99.scope\n"
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Maps-99.scope\n",
       "org.gnome.Maps.desktop"},
      {"legacy hierarchy: the systemd line",
       "4:memory:/user.slice\n1:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/"
       "app-gnome-org.gnome.Maps-99.scope\n",
       "org.gnome.Maps.desktop"},
      {"login session scope", "0::/user.slice/user-1000.slice/session-2.scope\n", nullptr},
      {"the shell's own service",
       "0::/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.Shell@x11.service\n", nullptr},
      {"system service", "0::/system.slice/cron.service\n", nullptr},
      {"root of a container", "9:name=systemd:/\n8:pids:/\n0::/\n", nullptr},
      {"unescaped dash makes the name ambiguous",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-esr-2345.scope\n", nullptr},
      {"empty ID", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app--2345.scope\n", nullptr},
      {"escaped slash is no ID",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-a\\x2fb-1.scope\n", nullptr},
      {"empty file", "", nullptr},
  };
  for (const auto& [description, cgroup, identifier] : cases) {
    // desktopId is optional and the whole file's text goes in at once, so a multi-line file must
    // pick its own line, as the hybrid and legacy cases show.
    const auto found = AppScope::fromCgroup(cgroup).desktopId;
    if (identifier == nullptr) {
      // value_or supplies printable text for the failure message, because an unexpected ID would
      // otherwise not be shown.
      EXPECT_FALSE(found) << description << ": " << found.value_or(QString()).toStdString();
    } else {
      EXPECT_EQ(found.value_or(QStringLiteral("<none>")).toStdString(), identifier) << description;
    }
  }
}

TEST(AppScopeTest, KeepsTheUnitsPathAndNamesTheSnap) {
  const auto snap = AppScope::fromCgroup(
      "0::/user.slice/user-1000.slice/user@1000.service/app.slice/snap.firefox.firefox-4d2c6a1e.scope\n");
  // The path is the text after "0::" with the newline dropped.
  EXPECT_EQ(snap.path, "/user.slice/user-1000.slice/user@1000.service/app.slice/snap.firefox.firefox-4d2c6a1e.scope");
  EXPECT_EQ(snap.snapName, "firefox");
  EXPECT_FALSE(snap.desktopId);
  // The snap name is the word between "snap." and the next dot, which keeps underscores, as in
  // "firefox_beta".
  EXPECT_EQ(AppScope::fromCgroup("0::/app.slice/snap.firefox_beta.hook.configure-1a.scope\n").snapName, "firefox_beta");
  // A snap's service is started by the system, not launched by the person.
  EXPECT_FALSE(AppScope::fromCgroup("0::/system.slice/snap.lxd.daemon.service\n").snapName);
  // "snapshot" starts with "snap" but has no dot after it, so it names no snap.
  EXPECT_FALSE(AppScope::fromCgroup("0::/app.slice/snapshot-3.scope\n").snapName);
}

TEST(ProcStatTest, ReadsTheFieldsAfterTheCommandName) {
  // Fields counted from the pid as 1: state is 3, parent is 4 (28446) and start time is 22
  // (214907).
  const auto cat = ProcStat::parse(
      "28448 (cat) R 28446 28446 7808 0 -1 4194304 99 0 0 0 0 0 0 0 20 0 1 0 214907 3133440 412 "
      "18446744073709551615 94158738792448 94158738812329 140726987721728 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->name, "cat");
  EXPECT_EQ(cat->parent, 28446);
  EXPECT_EQ(cat->state, 'R');
  EXPECT_EQ(cat->startTime, 214907U);
  // An ordinary command such as cat is not reported as a kernel thread.
  EXPECT_FALSE(cat->kernelThread);
  EXPECT_TRUE(cat->isRunning());

  // A command name may hold spaces and parentheses.
  const auto odd =
      ProcStat::parse("4242 (Web Content) (x) Z 4200 4200 4200 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 99 0 0 0\n");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->name, "Web Content) (x");
  EXPECT_EQ(odd->parent, 4200);
  EXPECT_EQ(odd->startTime, 99U);
  // State Z is not reported as running.
  EXPECT_FALSE(odd->isRunning());

  const auto kthreadd = ProcStat::parse(
      "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 19 0 0 18446744073709551615 0 0 0 0 0 0 0\n");
  ASSERT_TRUE(kthreadd);
  EXPECT_TRUE(kthreadd->kernelThread);

  EXPECT_FALSE(ProcStat::parse(""));
  // The line stops at field 6, well short of the start time in field 22, so it is rejected.
  EXPECT_FALSE(ProcStat::parse("12 (short) S 1 2 3"));
  // A parent field that is not a number rejects the whole line.
  EXPECT_FALSE(ProcStat::parse("12 (bad) S x 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0"));
}

TEST(LaunchEnvironmentTest, FindsOneVariableAmongZeroEndedEntries) {
  // The "s" suffix makes the literal a std::string of its full length, so the embedded zeros
  // separate the entries and do not cut the text at HOME.
  const std::string environment =
      "HOME=/home/ana\0GIO_LAUNCHED_DESKTOP_FILE_PID=4321\0GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/"
      "org.gnome.gedit.desktop\0EMPTY=\0"s;
  // GIO_LAUNCHED_DESKTOP_FILE_PID comes first and begins with the wanted name, so only a match on
  // the whole name before "=" yields the path here rather than "_PID=4321".
  EXPECT_EQ(environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE"),
            "/usr/share/applications/org.gnome.gedit.desktop");
  EXPECT_EQ(environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID"), "4321");
  // A variable set to nothing is present with an empty value, which is not the same as absent.
  EXPECT_EQ(environmentValue(environment, "EMPTY"), "");
  EXPECT_FALSE(environmentValue(environment, "GIO_LAUNCHED"));
  EXPECT_FALSE(environmentValue(environment, "PATH"));
  EXPECT_FALSE(environmentValue("", "HOME"));
}

// The ID is the path below the first matching folder, with slashes turned into dashes
// ("kde4/kate.desktop" gives "kde4-kate.desktop") and doubled slashes collapsed. Outside every
// folder it is just the file name.
TEST(DesktopFileIdTest, IsThePathBelowTheApplicationsFolder) {
  const QStringList folders{QStringLiteral("/home/ana/.local/share/applications"),
                            QStringLiteral("/usr/local/share/applications"), QStringLiteral("/usr/share/applications")};
  EXPECT_EQ(desktopFileId(QStringLiteral("/usr/share/applications/org.gnome.gedit.desktop"), folders),
            QStringLiteral("org.gnome.gedit.desktop"));
  EXPECT_EQ(desktopFileId(QStringLiteral("/usr/share/applications/kde4/kate.desktop"), folders),
            QStringLiteral("kde4-kate.desktop"));
  EXPECT_EQ(desktopFileId(QStringLiteral("/home/ana/.local/share/applications//my.desktop"), folders),
            QStringLiteral("my.desktop"));
  EXPECT_EQ(desktopFileId(QStringLiteral("/home/ana/Desktop/tool.desktop"), folders), QStringLiteral("tool.desktop"));
  // A folder that merely shares a prefix is not the applications folder.
  EXPECT_EQ(desktopFileId(QStringLiteral("/usr/share/applications-old/x/y.desktop"), folders),
            QStringLiteral("y.desktop"));
}

}  // namespace
}  // namespace corvina
