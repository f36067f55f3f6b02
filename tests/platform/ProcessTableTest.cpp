// Which restricted application a process is: what it shows on its own, and where it stands in
// the process tree.
#include "platform/linux/ProcessTable.h"
#include "QtPrinters.h"
#include "platform/linux/RestrictedCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvina {
namespace {

using Words = std::vector<std::string>;

// Gives the optional QString that ProcessMatch fields and identifiers are compared against.
std::optional<QString> id(const char* text) { return QString::fromLatin1(text); }

// Builds a restricted command for a program reached by the given names. The second field of
// programName stays false, and script holds the words a run must pass to an interpreter.
LaunchCommand command(std::string program, Words names, Words fixedWords, bool interpreter, Words script = {}) {
  LaunchCommand launch;
  launch.program = std::move(program);
  launch.programName = StartName{std::move(names), false};
  launch.script = std::move(script);
  launch.fixedWords = std::move(fixedWords);
  launch.interpreter = interpreter;
  return launch;
}

// The direct flag is set only by the case whose binary is started by its own file.
StartName startedAs(const char* name, bool direct = false) { return StartName{{name}, direct}; }

// Restricted: an editor reached by the name "editor", a terminal, a script on python, python
// itself, a flatpak and a snap.
RestrictedCommands restricted() {
  // python3.11 is restricted twice: started as python3 with tool.py it is tool.desktop, and
  // started as python3.11 it is python.desktop.
  RestrictedCommands commands;
  commands.add(command("/usr/lib/editor/editor-bin", {"editor"}, {}, false), QStringLiteral("editor.desktop"));
  commands.add(command("/usr/bin/xterm", {"xterm"}, {}, false), QStringLiteral("xterm.desktop"));
  commands.add(command("/usr/bin/python3.11", {"python3"}, {}, true, {"/usr/share/tool/tool.py"}),
               QStringLiteral("tool.desktop"));
  commands.add(command("/usr/bin/python3.11", {"python3.11"}, {}, true), QStringLiteral("python.desktop"));
  // The flatpak and snap commands carry only their id or name, with no program.
  LaunchCommand flatpak;
  flatpak.flatpakId = "org.example.Viewer";
  commands.add(flatpak, QStringLiteral("org.example.Viewer.desktop"));
  LaunchCommand snap;
  snap.snapName = "notes";
  commands.add(snap, QStringLiteral("notes_notes.desktop"));
  return commands;
}

// Leaves the launch, scope and sandbox fields at their defaults; the lambdas in the test set them.
ProcessFacts facts(pid_t pid, std::string executable, StartName start, Words arguments) {
  ProcessFacts process;
  process.pid = pid;
  process.executable = std::move(executable);
  process.startedAs = std::move(start);
  process.arguments = std::move(arguments);
  return process;
}

TEST(RestrictedCommandsTest, TellsWhatAProcessShowsOnItsOwn) {
  const RestrictedCommands commands = restricted();
  // from may be nullptr for a launch that names only the pid; launchedPid is set either way.
  const auto launched = [](ProcessFacts process, const char* from, pid_t pid) {
    if (from != nullptr) process.launchedFrom = QString::fromLatin1(from);
    process.launchedPid = pid;
    return process;
  };
  // Gives the process a unit path, plus a desktop id or snap name when one is passed.
  const auto inUnit = [](ProcessFacts process, const char* desktopId, const char* snap = nullptr) {
    process.scope.path = "/app.slice/unit";
    if (desktopId != nullptr) process.scope.desktopId = QString::fromLatin1(desktopId);
    if (snap != nullptr) process.scope.snapName = snap;
    return process;
  };
  const auto sandboxed = [](ProcessFacts process, const char* flatpak) {
    process.flatpakId = flatpak;
    return process;
  };
  // Started as python3 but with another script, so neither python entry fits it.
  const ProcessFacts python = facts(30, "/usr/bin/python3.11", startedAs("python3"), {"python3", "daemon.py"});
  const ProcessFacts editor = facts(10, "/usr/lib/editor/editor-bin", startedAs("editor"), {"editor", "a.txt"});

  struct Case {
    const char* description;
    ProcessFacts process;
    // Compared field by field below: launched, scoped and program.
    ProcessMatch match;
  };
  // Launch marks count only when their pid is the process's own: pid 30 marked 30 is
  // python.desktop, pid 30 marked 29 is nothing, and tmux 41 marked 5 is nothing. A flatpak id or
  // a snap unit identifies only the application's own program, not bwrap, snap or host programs.
  const Case cases[] = {
      {"an ordinary program however started", editor, {{}, {}, id("editor.desktop")}},
      {"the same binary under another name", facts(11, editor.executable, startedAs("viewer"), {"viewer"}), {}},
      {"the binary started by its own file",
       facts(12, editor.executable, startedAs("editor-bin", true), {"x"}),
       {{}, {}, id("editor.desktop")}},
      {"a script on the interpreter of another entry", python, {}},
      {"python -c", facts(31, python.executable, startedAs("python3"), {"python3", "-c", "print(1)"}), {}},
      {"the entry's script",
       facts(32, python.executable, startedAs("python3"), {"python3", "/usr/share/tool/tool.py"}),
       {{}, {}, id("tool.desktop")}},
      {"python launched by gio launch, which names only the pid",
       launched(python, nullptr, 30),
       {{}, {}, id("python.desktop")}},
      {"the script's entry launched by gio launch",
       launched(facts(33, python.executable, startedAs("python3.11"), {"python3.11", "/usr/share/tool/tool.py"}),
                nullptr, 33),
       {{}, {}, id("tool.desktop")}},
      {"python launched from another entry", launched(python, "other.desktop", 30), {}},
      {"python that inherited a launch mark", launched(python, nullptr, 29), {}},
      {"python heading a unit named for its entry", inUnit(python, "python.desktop"), {{}, id("python.desktop"), {}}},
      {"python in a unit of another entry", inUnit(python, "xterm.desktop"), {}},
      {"another program launched from the entry: a wrapper script that ran exec",
       launched(facts(40, "/usr/lib/real/app", startedAs("app", true), {"app"}), "xterm.desktop", 40),
       {id("xterm.desktop"), {}, {}}},
      {"another program that inherited the terminal's mark",
       launched(facts(41, "/usr/bin/tmux", startedAs("tmux", true), {"tmux"}), "xterm.desktop", 5),
       {}},
      {"a flatpak's application",
       sandboxed(facts(50, "/app/bin/viewer", {}, {}), "org.example.Viewer"),
       {id("org.example.Viewer.desktop"), {}, {}}},
      {"the program that sets up the flatpak",
       sandboxed(facts(51, "/usr/bin/bwrap", {}, {}), "org.example.Viewer"),
       {}},
      {"another flatpak", sandboxed(facts(52, "/app/bin/viewer", {}, {}), "org.example.Other"), {}},
      {"a snap's application",
       inUnit(facts(60, "/snap/notes/12/usr/bin/notes", {}, {}), nullptr, "notes"),
       {id("notes_notes.desktop"), {}, {}}},
      {"snap's own launcher in the snap's unit", inUnit(facts(61, "/usr/bin/snap", {}, {}), nullptr, "notes"), {}},
      {"a host program started in the snap's unit", inUnit(facts(62, "/usr/bin/tmux", {}, {}), nullptr, "notes"), {}},
      {"a snap's program outside its unit", facts(63, "/snap/notes/12/usr/bin/notes", {}, {}), {}},
  };
  for (const auto& [description, process, match] : cases) {
    const ProcessMatch found = commands.match(process);
    EXPECT_EQ(found.launched, match.launched) << description;
    EXPECT_EQ(found.scoped, match.scoped) << description;
    EXPECT_EQ(found.program, match.program) << description;
  }
}

// Fields in order: pid, parent, start time, program, unit and match. The unit defaults to a plain
// session scope.
ProcessRecord record(pid_t pid, pid_t parent, std::uint64_t startTime, const char* program, ProcessMatch match = {},
                     std::string unit = "/session.scope") {
  return ProcessRecord{pid, parent, startTime, program, std::move(unit), std::move(match)};
}

// A match found by the program alone, with no launch or unit.
ProcessMatch runsProgramOf(const char* identifier) { return ProcessMatch{{}, {}, id(identifier)}; }

// Keeps the order applications() gave.
std::vector<pid_t> pids(const QList<RunningApplication>& applications) {
  std::vector<pid_t> list;
  for (const auto& application : applications) list.push_back(application.pid);
  return list;
}

// identifier weighs the process's own match against its parent and the parent's identifier. A
// launch beats the parent's application. The parent's application beats the program's own entry
// when both run the same program. A child running another program gets nothing. A unit match
// counts only for the process heading the unit, not for one sharing its parent's unit.
TEST(ProcessRecordTest, WhereAProcessStandsDecidesBetweenWhatItShows) {
  const ProcessRecord terminal = record(10, 1, 100, "/usr/bin/xterm", runsProgramOf("xterm.desktop"));
  // The launcher's unit app-python-1 lets the cases tell a child in another unit from one in the
  // same unit.
  const ProcessRecord launcher = record(20, 1, 100, "/usr/bin/launcher", {}, "/app-python-1.scope");
  struct Case {
    const char* description;
    ProcessRecord process;
    const ProcessRecord* parent;
    std::optional<QString> parentIdentifier;
    std::optional<QString> identifier;
  };
  const Case cases[] = {
      {"its own program", terminal, nullptr, std::nullopt, id("xterm.desktop")},
      {"a helper running the application's program", record(11, 10, 101, "/usr/bin/xterm"), &terminal,
       id("xterm.desktop"), id("xterm.desktop")},
      {"the terminal's shell", record(12, 10, 102, "/usr/bin/bash"), &terminal, id("xterm.desktop"), std::nullopt},
      {"the parent's application over the program's own entry",
       record(13, 10, 103, "/usr/bin/xterm", runsProgramOf("other.desktop")), &terminal, id("xterm.desktop"),
       id("xterm.desktop")},
      {"a launch of its own over the parent's application",
       record(14, 10, 104, "/usr/bin/xterm", ProcessMatch{id("web.desktop"), {}, {}}), &terminal, id("xterm.desktop"),
       id("web.desktop")},
      {"an interpreter heading its entry's unit",
       record(21, 20, 105, "/usr/bin/python3.11", ProcessMatch{{}, id("python.desktop"), {}}, "/app-python-2.scope"),
       &launcher, std::nullopt, id("python.desktop")},
      {"an interpreter below the head of that unit",
       record(22, 20, 106, "/usr/bin/python3.11", ProcessMatch{{}, id("python.desktop"), {}}, "/app-python-1.scope"),
       &launcher, std::nullopt, std::nullopt},
      {"nothing at all", record(23, 1, 107, "/usr/bin/cat"), nullptr, std::nullopt, std::nullopt},
  };
  for (const auto& [description, process, parent, parentIdentifier, identifier] : cases) {
    EXPECT_EQ(process.identifier(parent, parentIdentifier), identifier) << description;
  }
}

// 101 and 102 run the editor below 100 and join its instance. 110 has a match of its own and is an
// instance. 111 runs cat and is grouped under nothing.
TEST(ProcessTableTest, GroupsHelpersUnderTheirApplication) {
  const ProcessTable table({
      record(1, 0, 1, "/sbin/init"),
      record(100, 1, 50, "/usr/bin/editor", runsProgramOf("editor.desktop")),            // the application
      record(101, 100, 51, "/usr/bin/editor"), record(102, 101, 52, "/usr/bin/editor"),  // a helper's helper
      record(110, 100, 53, "/usr/bin/viewer", runsProgramOf("viewer.desktop")),  // another application it started
      record(111, 100, 53, "/usr/bin/cat"),                                      // a child running another program
      record(120, 1, 54, "/usr/bin/bash"),                                       // unidentified
      record(130, 120, 55, "/usr/bin/editor", runsProgramOf("editor.desktop")),  // a second instance
  });
  EXPECT_EQ(pids(table.applications()), (std::vector<pid_t>{100, 110, 130}));
  // A helper's RunningApplication is the head's pid, start time and identifier.
  EXPECT_EQ(table.applicationOf(102).value_or(RunningApplication{}),
            (RunningApplication{100, 50, QStringLiteral("editor.desktop")}));
  EXPECT_EQ(table.applicationOf(110).value_or(RunningApplication{}).pid, 110);
  EXPECT_FALSE(table.applicationOf(111));
  EXPECT_FALSE(table.applicationOf(120));
  EXPECT_FALSE(table.applicationOf(999));
  // processesOf matches the instance by pid and start time, so start time 49 names another process
  // on pid 100 and gets nothing.
  EXPECT_EQ(table.processesOf({100, 50, QStringLiteral("editor.desktop")}), (std::vector<pid_t>{100, 101, 102}));
  EXPECT_TRUE(table.processesOf({100, 49, QStringLiteral("editor.desktop")}).empty());  // another process
  // A pid with no identifier has no processes.
  EXPECT_TRUE(table.processesOf({120, 54, std::nullopt}).empty());
}

TEST(ProcessTableTest, AnOrphanCarryingTheMarkIsLeftAlone) {
  // The terminal ended; the tmux server it started lives on under init, with the terminal's
  // unit and launch mark, which show nothing of its own.
  const ProcessTable table({
      record(1, 0, 1, "/sbin/init"),
      record(200, 1, 60, "/usr/bin/tmux", {}, "/app-gnome-xterm-1.scope"),
      record(201, 200, 61, "/usr/bin/bash", {}, "/app-gnome-xterm-1.scope"),
      record(202, 201, 62, "/usr/bin/xterm", runsProgramOf("xterm.desktop"), "/app-gnome-xterm-1.scope"),
  });
  // tmux and bash carry the terminal's unit but no match of their own, and their parent is init,
  // so nothing identifies them.
  EXPECT_FALSE(table.applicationOf(200));
  EXPECT_FALSE(table.applicationOf(201));
  // A terminal started inside it is an instance of its own.
  EXPECT_EQ(pids(table.applications()), std::vector<pid_t>{202});
}

TEST(ProcessTableTest, ANewerProcessOnTheParentsPidIsNoParent) {
  // 200's parent ended and 100 was taken by a process that started later.
  const ProcessTable table({record(100, 1, 900, "/usr/bin/editor", runsProgramOf("editor.desktop")),
                            record(200, 100, 500, "/usr/bin/editor", runsProgramOf("editor.desktop"))});
  // 100 started at 900, after 200 started at 500, so it cannot be 200's parent and both head
  // instances of their own.
  EXPECT_EQ(pids(table.applications()), (std::vector<pid_t>{100, 200}));

  // Pids reused between two reads can even make the tree loop; identifying and grouping still end.
  const ProcessTable looping({record(300, 301, 700, "/usr/bin/editor", runsProgramOf("editor.desktop")),
                              record(301, 300, 700, "/usr/bin/editor")});
  // 300 and 301 are each other's parent with the same start time; this passes only if following
  // parents ends despite the loop.
  EXPECT_TRUE(looping.applicationOf(300));
}

}  // namespace
}  // namespace corvina
