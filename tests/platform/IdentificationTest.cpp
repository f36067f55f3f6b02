// How a process is tied to a desktop entry: the pieces that read /proc's text and decide.
#include "AppScope.h"
#include "ChildProcess.h"
#include "DesktopFileId.h"
#include "LaunchCommand.h"
#include "LaunchEnvironment.h"
#include "ProcStat.h"
#include "ProcessReader.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

namespace corvina {
namespace {

using namespace std::string_literals;

struct CgroupCase {
  const char* description;
  const char* cgroup;
  const char* identifier;  // nullptr: none
};

TEST(AppScopeTest, NamesTheDesktopEntryOfApplicationUnits) {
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
      {"terminal tab inside the terminal's slice",
       "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/"
       "vte-spawn-2b8f3c1e-6a7d-4e0b-9c55-0d6f1f0e9a41.scope\n",
       "org.gnome.Terminal.desktop"},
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
    const auto found = desktopIdFromCgroup(cgroup);
    if (identifier == nullptr) {
      EXPECT_FALSE(found) << description << ": " << found.value_or(QString()).toStdString();
    } else {
      EXPECT_EQ(found.value_or(QStringLiteral("<none>")).toStdString(), identifier) << description;
    }
  }
}

TEST(ProcStatTest, ReadsTheFieldsAfterTheCommandName) {
  const auto cat = ProcStat::parse(
      "28448 (cat) R 28446 28446 7808 0 -1 4194304 99 0 0 0 0 0 0 0 20 0 1 0 214907 3133440 412 "
      "18446744073709551615 94158738792448 94158738812329 140726987721728 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n");
  ASSERT_TRUE(cat);
  EXPECT_EQ(cat->name, "cat");
  EXPECT_EQ(cat->parent, 28446);
  EXPECT_EQ(cat->state, 'R');
  EXPECT_EQ(cat->startTime, 214907U);
  EXPECT_FALSE(cat->kernelThread);
  EXPECT_TRUE(cat->isRunning());

  // A command name may hold spaces and parentheses.
  const auto odd =
      ProcStat::parse("4242 (Web Content) (x) Z 4200 4200 4200 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 99 0 0 0\n");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->name, "Web Content) (x");
  EXPECT_EQ(odd->parent, 4200);
  EXPECT_EQ(odd->startTime, 99U);
  EXPECT_FALSE(odd->isRunning());

  const auto kthreadd = ProcStat::parse(
      "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 19 0 0 18446744073709551615 0 0 0 0 0 0 0\n");
  ASSERT_TRUE(kthreadd);
  EXPECT_TRUE(kthreadd->kernelThread);

  EXPECT_FALSE(ProcStat::parse(""));
  EXPECT_FALSE(ProcStat::parse("12 (short) S 1 2 3"));
  EXPECT_FALSE(ProcStat::parse("12 (bad) S x 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0"));
}

TEST(LaunchEnvironmentTest, FindsOneVariableAmongZeroEndedEntries) {
  const std::string environment =
      "HOME=/home/ana\0GIO_LAUNCHED_DESKTOP_FILE_PID=4321\0GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/"
      "org.gnome.gedit.desktop\0EMPTY=\0"s;
  EXPECT_EQ(environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE"),
            "/usr/share/applications/org.gnome.gedit.desktop");
  EXPECT_EQ(environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID"), "4321");
  EXPECT_EQ(environmentValue(environment, "EMPTY"), "");
  EXPECT_FALSE(environmentValue(environment, "GIO_LAUNCHED"));
  EXPECT_FALSE(environmentValue(environment, "PATH"));
  EXPECT_FALSE(environmentValue("", "HOME"));
}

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

std::string canonical(const char* program) { return std::filesystem::canonical(program).string(); }

TEST(LaunchCommandTest, LooksThroughEnvAndKeepsTheFixedWords) {
  const std::vector<std::string> exec{"env", "LANG=C", "sh", "-c", "exec tool --flag", "%U"};
  const auto command = LaunchCommand::fromWords(exec);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->program, canonical("/bin/sh"));
  EXPECT_EQ(command->fixedWords, std::vector<std::string>{"exec tool --flag"});

  EXPECT_FALSE(LaunchCommand::fromWords(std::vector<std::string>{"no-such-program-here", "%f"}));
  EXPECT_FALSE(LaunchCommand::fromWords(std::vector<std::string>{"env", "-i", "sh"}));
  EXPECT_FALSE(LaunchCommand::fromWords(std::vector<std::string>{}));
}

TEST(LaunchCommandTest, MatchesProgramAndFixedWordsInOrder) {
  const LaunchCommand script{canonical("/usr/bin/python3"), {"/usr/share/tool/tool.py"}};
  struct Case {
    std::string executable;
    std::vector<std::string> arguments;
    bool matches;
  };
  const Case cases[] = {
      {script.program, {"python3", "/usr/share/tool/tool.py", "file.txt"}, true},
      {script.program, {"python3", "-u", "/usr/share/tool/tool.py"}, true},
      // Another script of the same interpreter is another application.
      {script.program, {"python3", "/home/ana/other.py"}, false},
      {script.program, {"python3"}, false},
      {script.program, {}, false},
      {"/usr/bin/perl", {"perl", "/usr/share/tool/tool.py"}, false},
  };
  for (const auto& [executable, arguments, matches] : cases) {
    EXPECT_EQ(script.matches(executable, arguments), matches) << executable << " " << arguments.size();
  }
  // Options are not fixed: a browser started bare still runs the entry's command.
  const LaunchCommand browser{"/usr/lib/browser/browser", {}};
  EXPECT_TRUE(browser.matches("/usr/lib/browser/browser", std::vector<std::string>{"browser"}));
}

TEST(ProcessRecordTest, ALaunchIdentityInheritedByAnotherRestrictedProgramGivesWay) {
  const auto id = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
  const ProcessRecord terminal{10, 1, 100, id("xterm.desktop"), {}, "/usr/bin/xterm"};
  const ProcessRecord shell{11, 10, 101, id("xterm.desktop"), {}, "/usr/bin/bash"};
  const ProcessRecord browser{14, 1, 104, id("webapp.desktop"), id("browser.desktop"), "/usr/lib/browser"};

  struct Case {
    const char* description;
    ProcessRecord process;
    const ProcessRecord* parent;
    std::optional<QString> identifier;
  };
  const Case cases[] = {
      {"launched and not restricted", terminal, nullptr, id("xterm.desktop")},
      {"restricted program started from the terminal's shell",
       {12, 11, 102, id("xterm.desktop"), id("editor.desktop"), "/usr/bin/editor"},
       &shell,
       id("editor.desktop")},
      {"restricted program launched through its own entry",
       {13, 1, 103, id("editor.desktop"), id("editor.desktop"), "/usr/bin/editor"},
       nullptr,
       id("editor.desktop")},
      {"a web application's own launch keeps its identity", browser, nullptr, id("webapp.desktop")},
      {"a helper forked by the application keeps its identity",
       {15, 14, 105, id("webapp.desktop"), id("browser.desktop"), "/usr/lib/browser"},
       &browser,
       id("webapp.desktop")},
      {"nothing but the command",
       {16, 1, 106, std::nullopt, id("editor.desktop"), "/usr/bin/editor"},
       nullptr,
       id("editor.desktop")},
      {"nothing at all", {17, 1, 107, std::nullopt, std::nullopt, "/usr/bin/cat"}, nullptr, std::nullopt},
  };
  for (const auto& [description, process, parent, identifier] : cases) {
    EXPECT_EQ(process.identifier(parent), identifier) << description;
  }
}

ProcessRecord record(pid_t pid, pid_t parent, std::uint64_t startTime, const char* launchIdentifier) {
  return ProcessRecord{
      pid,          parent,
      startTime,    launchIdentifier ? std::optional(QString::fromLatin1(launchIdentifier)) : std::nullopt,
      std::nullopt, "/usr/bin/program"};
}

std::vector<pid_t> pids(const QList<RunningApplication>& applications) {
  std::vector<pid_t> list;
  for (const auto& application : applications) list.push_back(application.pid);
  return list;
}

TEST(ProcessTableTest, GroupsHelpersUnderTheirApplication) {
  const ProcessTable table({
      record(1, 0, 1, nullptr),                                                        // init
      record(100, 1, 50, "editor.desktop"),                                            // the application
      record(101, 100, 51, "editor.desktop"), record(102, 101, 52, "editor.desktop"),  // a helper's helper
      record(110, 100, 53, "viewer.desktop"),                                          // another application it started
      record(120, 1, 54, nullptr),                                                     // unidentified
      record(130, 120, 55, "editor.desktop"),  // a second instance, under an unidentified parent
  });
  EXPECT_EQ(pids(table.applications()), (std::vector<pid_t>{100, 110, 130}));
  EXPECT_EQ(table.applicationOf(102).value_or(RunningApplication{}),
            (RunningApplication{100, 50, QStringLiteral("editor.desktop")}));
  EXPECT_EQ(table.applicationOf(110).value_or(RunningApplication{}).pid, 110);
  EXPECT_FALSE(table.applicationOf(120));
  EXPECT_FALSE(table.applicationOf(999));
  EXPECT_EQ(table.processesOf({100, 50, QStringLiteral("editor.desktop")}), (std::vector<pid_t>{100, 101, 102}));
  EXPECT_TRUE(table.processesOf({100, 49, QStringLiteral("editor.desktop")}).empty());  // another process
  EXPECT_TRUE(table.processesOf({120, 54, std::nullopt}).empty());
}

TEST(ProcessTableTest, ANewerProcessOnTheParentsPidIsNoParent) {
  // 200's parent ended and 100 was taken by a process that started later.
  const ProcessTable table({record(100, 1, 900, "editor.desktop"), record(200, 100, 500, "editor.desktop")});
  EXPECT_EQ(pids(table.applications()), (std::vector<pid_t>{100, 200}));

  // Pids reused between two reads can even make the tree loop; grouping still ends.
  const ProcessTable looping({record(300, 301, 700, "editor.desktop"), record(301, 300, 700, "editor.desktop")});
  EXPECT_TRUE(looping.applicationOf(300));
}

TEST(ProcessReaderTest, ReadsAProcessAgainAfterItRunsAnotherProgram) {
  const QTemporaryDir folder;
  const QString entry = folder.filePath(QStringLiteral("sleeper.desktop"));
  {
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Sleeper\nExec=sleep 3600\n");
  }
  // Every process counts as settled at once, so only the change of program forces a new reading.
  ProcessReader reader(std::chrono::seconds(0));
  reader.setRestrictedEntries({ApplicationEntry{entry, QStringLiteral("sleeper.desktop"), {}, {}, {}}});
  tessary::test::ChildProcess shell(QStringLiteral("sh"),
                                    {QStringLiteral("-c"), QStringLiteral("echo ready; read line; exec sleep 3600")});
  ASSERT_EQ(shell.waitForLine(QStringLiteral("ready")), QStringLiteral("ready"));
  const auto identifierOf = [&reader](pid_t pid) {
    const auto records = reader.read();
    const auto found = std::find_if(records.begin(), records.end(), [pid](const auto& r) { return r.pid == pid; });
    return found == records.end() ? std::nullopt : found->commandIdentifier;
  };
  EXPECT_EQ(identifierOf(shell.pid()), std::nullopt);

  shell.write("go\n");
  std::optional<QString> identifier;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (identifier = identifierOf(shell.pid())).has_value(); }, 20000));
  EXPECT_EQ(identifier, QStringLiteral("sleeper.desktop"));
}

}  // namespace
}  // namespace corvina
