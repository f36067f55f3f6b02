// Reading processes: from a folder laid out like /proc for the sandboxes that do not exist here,
// and from the real /proc.
#include "ChildProcess.h"
#include "platform/linux/PidWindow.h"
#include "platform/linux/ProcessReader.h"
#include "platform/linux/ProcessTable.h"
#include "QtPrinters.h"
#include "fixtures/TemporaryFolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvina {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tessary::test::ChildProcess;

// For the rest of a scope the test sees /proc as another user does: the effective ids change
// and the effective capabilities go with them, while the real ids stay root's to come back to.
class ActingAs {
public:
  // The group is changed first: once the effective uid is no longer root, setegid to another group
  // would be refused. A failure is recorded with ADD_FAILURE and the test goes on, so its later
  // expectations show what went wrong.
  explicit ActingAs(const passwd& user) {
    if (::setegid(user.pw_gid) != 0 || ::seteuid(user.pw_uid) != 0) ADD_FAILURE() << "cannot act as " << user.pw_name;
  }
  // The reverse order of the constructor: the effective uid must be root again before setegid(0)
  // is allowed.
  ~ActingAs() {
    if (::seteuid(0) != 0 || ::setegid(0) != 0) ADD_FAILURE() << "cannot act as root again";
    // Changing the effective uid made the process non-dumpable.
    ::prctl(PR_SET_DUMPABLE, 1);
  }
  // Copies are deleted so each scope gives back root's ids exactly once.
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
};

// setpriv's words that run a program as this user.
QStringList asUser(const passwd& user) {
  // Returned as a list so callers can append the program and its arguments with <<. setpriv then
  // runs them with this user's real and effective ids and no supplementary groups.
  return {QStringLiteral("--reuid=%1").arg(user.pw_uid), QStringLiteral("--regid=%1").arg(user.pw_gid),
          QStringLiteral("--clear-groups")};
}

// The restricted application a listing takes the process for.
std::optional<QString> applicationOf(ProcessReader& reader, pid_t pid) {
  // Each call takes a fresh reading and builds a new table from it, so successive calls inside a
  // wait loop see the current /proc. The result is the bundle identifier of the application the
  // pid is grouped under, or nullopt when the pid belongs to none.
  const auto application = ProcessTable(reader.read()).applicationOf(pid);
  return application ? std::optional(application->bundleIdentifier) : std::nullopt;
}

// A folder laid out like /proc, with the processes a test puts there.
class FakeProc {
public:
  // root_ is declared after folder_, so by the time this body runs it already names proc inside
  // the temporary folder.
  FakeProc() { fs::create_directories(root_); }

  // One process as add writes it; each field goes into a file of its own under the pid's folder.
  struct Process {
    pid_t pid;
    pid_t parent;
    std::string executable;
    std::string arguments;  // argv, each ended by a zero byte
    std::string unit;       // the systemd cgroup path
    std::string flatpak;    // the application named by the sandbox's .flatpak-info; empty: none
  };

  // Writes one folder per pid in the layout of /proc: stat, cgroup, environ, cmdline, an exe link,
  // and a root folder. That folder holds .flatpak-info only for sandboxed processes. The
  // environment is the same for every process.
  void add(const Process& process) const {
    const fs::path folder = root_ / std::to_string(process.pid);
    fs::create_directories(folder / "root");
    // Fields follow proc(5): the pid, the program's file name in parentheses, the state, then the
    // parent as the fourth field. The 22nd field, the start time, is the pid again, so two fake
    // processes never share a start time and a higher pid counts as started later.
    std::ofstream(folder / "stat") << process.pid << " (" << fs::path(process.executable).filename().string() << ") S "
                                   << process.parent << " 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " << process.pid
                                   << " 0 0\n";
    // A single cgroup v2 line: hierarchy 0, no controllers, then the unit path.
    std::ofstream(folder / "cgroup") << "0::" << process.unit << "\n";
    // The s suffix makes a std::string, so the zero bytes between the entries are written instead
    // of ending the literal.
    std::ofstream(folder / "environ") << "HOME=/home/ana\0PATH=/usr/bin:/bin\0"s;
    std::ofstream(folder / "cmdline") << process.arguments;
    // The link target need not exist; the reader gets the program as the link's text, as readlink
    // on /proc would give it.
    fs::create_symlink(process.executable, folder / "exe");
    if (!process.flatpak.empty()) {
      std::ofstream(folder / "root/.flatpak-info") << "[Application]\nname=" << process.flatpak << "\nruntime=x\n";
    }
  }

  // The last field of loadavg: the pid most recently handed out.
  void setLastPid(pid_t pid) const { std::ofstream(root_ / "loadavg") << "0.10 0.20 0.30 1/90 " << pid << "\n"; }
  // Changes what the process's stat says of its parent, as the kernel would only for a new
  // process or an orphan.
  void setParent(pid_t pid, pid_t parent, const std::string& name = "sh") const {
    // Only the parent and the name change. The start time stays the pid, so the rewritten stat
    // looks like the same process with another parent.
    std::ofstream(root_ / std::to_string(pid) / "stat")
        << pid << " (" << name << ") S " << parent << " 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " << pid << " 0 0\n";
  }
  // The old link is removed first because create_symlink fails when the name already exists.
  void setProgram(pid_t pid, const std::string& executable) const {
    fs::remove(root_ / std::to_string(pid) / "exe");
    fs::create_symlink(executable, root_ / std::to_string(pid) / "exe");
  }
  // Removes the whole folder, as /proc/<pid> disappears once a process is gone.
  void remove(pid_t pid) const { fs::remove_all(root_ / std::to_string(pid)); }

  // Passed to ProcessReader as the folder to read in place of /proc.
  std::string root() const { return root_.string(); }
  // A desktop entry beside the folder.
  std::string entry(const std::string& name, const std::string& body) const {
    // Written beside proc rather than inside it, so the reader never lists it as a process. The
    // returned path goes into an ApplicationEntry.
    std::string path = folder_ / (name + ".desktop");
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name << "\n" << body;
    return path;
  }

private:
  // Must stay declared before root_, which is built from its path.
  tessary::test::TemporaryFolder folder_{"tessary-proc"};
  fs::path root_ = folder_.path() / "proc";
};

// Rows walk a flatpak and a snap from their launchers to their applications. Only the processes
// that show the application itself (103 and 202) head an instance, and the helper 104 is grouped
// under 103. The launchers, the sandbox setup, the D-Bus proxy and the host programs belong to
// none.
TEST(ProcessReaderTest, TellsFlatpakAndSnapApplicationsByTheirSandbox) {
  FakeProc proc;
  // Both units sit under app.slice; the flatpak id and the snap name are part of the scope names.
  const std::string viewerUnit = "/user.slice/app.slice/app-flatpak-org.example.Viewer-1.scope";
  const std::string notesUnit = "/user.slice/app.slice/snap.notes.notes-4d2c6a1e.scope";
  const std::string session = "/user.slice/session-2.scope";
  struct Row {
    const char* description;
    FakeProc::Process process;
    pid_t application;  // the instance it belongs to; 0: left alone
  };
  // Rows 300 and 301 run the snap's program in its unit yet expect 0, because the reader below is
  // told they are its own.
  const Row rows[] = {
      {"init", {1, 0, "/sbin/init", "init\0"s, "/init.scope", ""}, 0},
      {"flatpak run", {100, 1, "/usr/bin/flatpak", "flatpak\0run\0org.example.Viewer\0"s, viewerUnit, ""}, 0},
      {"the bwrap setting up the sandbox", {101, 100, "/usr/bin/bwrap", "bwrap\0--args\0"s, viewerUnit, ""}, 0},
      {"bwrap inside the sandbox", {102, 101, "/usr/bin/bwrap", "bwrap\0"s, viewerUnit, "org.example.Viewer"}, 0},
      {"the flatpak's application", {103, 102, "/app/bin/viewer", "viewer\0"s, viewerUnit, "org.example.Viewer"}, 103},
      {"its helper", {104, 103, "/app/bin/viewer-helper", "helper\0"s, viewerUnit, "org.example.Viewer"}, 103},
      {"flatpak's D-Bus proxy",
       {105, 100, "/usr/bin/xdg-dbus-proxy", "xdg-dbus-proxy\0"s, viewerUnit, "org.example.Viewer"},
       0},
      {"another flatpak",
       {110, 1, "/app/bin/viewer", "viewer\0"s, "/app-flatpak-org.example.Other-2.scope", "org.example.Other"},
       0},
      {"flatpak run by hand for something else", {120, 1, "/usr/bin/flatpak", "flatpak\0update\0"s, session, ""}, 0},
      {"snap run", {200, 1, "/usr/bin/snap", "snap\0run\0notes\0"s, notesUnit, ""}, 0},
      {"snapd's confinement helper",
       {201, 200, "/snap/snapd/21759/usr/lib/snapd/snap-confine", "snap-confine\0"s, notesUnit, ""},
       0},
      {"the snap's application", {202, 1, "/snap/notes/12/usr/bin/notes", "notes\0"s, notesUnit, ""}, 202},
      {"a host program it started", {203, 202, "/usr/bin/tmux", "tmux\0"s, notesUnit, ""}, 0},
      {"the snap's program in another unit", {204, 1, "/snap/notes/12/usr/bin/notes", "notes\0"s, session, ""}, 0},
      {"Tessary itself in the snap's unit", {300, 1, "/snap/notes/12/usr/bin/notes", "notes\0"s, notesUnit, ""}, 0},
      {"a program of Tessary's in the snap's unit",
       {301, 1, "/snap/notes/12/usr/bin/tool", "tool\0"s, notesUnit, ""},
       0},
  };
  for (const Row& row : rows) proc.add(row.process);
  const QList<ApplicationEntry> entries{
      {QString::fromStdString(proc.entry("viewer",
                                         "Exec=/usr/bin/flatpak run org.example.Viewer\n"
                                         "X-Flatpak=org.example.Viewer\n")),
       QStringLiteral("org.example.Viewer.desktop"),
       {},
       {},
       {}},
      {QString::fromStdString(proc.entry("notes", "Exec=/snap/bin/notes %U\nX-SnapInstanceName=notes\n")),
       QStringLiteral("notes_notes.desktop"),
       {},
       {},
       {}},
  };

  // OwnProcesses names pid 300 and the program /snap/notes/12/usr/bin/tool as the reader's own.
  // proc.root() points the reader at the fake folder.
  ProcessReader reader(OwnProcesses{300, {"/snap/notes/12/usr/bin/tool"}}, std::chrono::seconds(0), proc.root());
  reader.setRestrictedCommands(RestrictedCommands::fromEntries(entries));
  const ProcessTable table(reader.read());
  for (const Row& row : rows) {
    const auto application = table.applicationOf(row.process.pid);
    // 0 stands for a process that belongs to no application, so a missing application and an
    // expected 0 compare equal.
    EXPECT_EQ(application ? application->pid : 0, row.application) << row.description;
  }
  // value_or gives an empty RunningApplication when nothing is found, so a miss shows as a wrong
  // identifier instead of dereferencing nullopt.
  EXPECT_EQ(table.applicationOf(103).value_or(RunningApplication{}).bundleIdentifier,
            QStringLiteral("org.example.Viewer.desktop"));
  EXPECT_EQ(table.applicationOf(202).value_or(RunningApplication{}).bundleIdentifier,
            QStringLiteral("notes_notes.desktop"));
}

// Uses the real /proc. sh keeps its pid when it runs exec, so the change of program is all the
// reader can see.
TEST(ProcessReaderTest, ReadsAProcessAgainAfterItRunsAnotherProgram) {
  const tessary::test::TemporaryFolder folder;
  const std::string entry = folder / "sleeper.desktop";
  // The restricted command is sleep, which the shell runs only after it reads a line.
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Sleeper\nExec=sleep 3600\n";
  // Every process counts as settled at once, so only the change of program forces a new reading.
  ProcessReader reader(OwnProcesses{}, std::chrono::seconds(0));
  reader.setRestrictedCommands(RestrictedCommands::fromEntries(
      {ApplicationEntry{QString::fromStdString(entry), QStringLiteral("sleeper.desktop"), {}, {}, {}}}));
  // The shell reports ready and blocks on read, so the first reading sees sh, not sleep.
  tessary::test::ChildProcess shell(QStringLiteral("sh"),
                                    {QStringLiteral("-c"), QStringLiteral("echo ready; read line; exec sleep 3600")});
  ASSERT_EQ(shell.waitForLine(QStringLiteral("ready")), QStringLiteral("ready"));
  // Reads all processes again at each call and reports the program match of the record with that
  // pid, or nullopt if the pid is not listed.
  const auto identifierOf = [&reader](pid_t pid) {
    const auto records = reader.read();
    const auto found = std::find_if(records.begin(), records.end(), [pid](const auto& r) { return r.pid == pid; });
    return found == records.end() ? std::nullopt : found->match.program;
  };
  // sh itself is no restricted program.
  EXPECT_EQ(identifierOf(shell.pid()), std::nullopt);

  shell.write("go\n");
  std::optional<QString> identifier;
  // qWaitFor retries the lambda for up to 20000 ms; the assignment inside keeps the last result
  // for the check below.
  EXPECT_TRUE(QTest::qWaitFor([&] { return (identifier = identifierOf(shell.pid())).has_value(); }, 20000));
  EXPECT_EQ(identifier, QStringLiteral("sleeper.desktop"));
}

// waiter is a copy of dash at a path of its own, so the entry's Exec names the shell itself. When
// the script runs exec sleep, the same pid no longer runs the restricted program.
TEST(ProcessReaderTest, LeavesOutAnApplicationThatRanAnotherProgramInItsPlace) {
  const tessary::test::TemporaryFolder folder;
  const std::string waiter = folder / "waiter";
  fs::copy_file("/bin/dash", waiter);
  const std::string entry = folder / "waiter.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Waiter\nExec=" << waiter << "\n";
  ProcessReader reader(OwnProcesses{}, std::chrono::seconds(0));
  reader.setRestrictedCommands(RestrictedCommands::fromEntries(
      {ApplicationEntry{QString::fromStdString(entry), QStringLiteral("waiter.desktop"), {}, {}, {}}}));
  tessary::test::ChildProcess application(
      QString::fromStdString(waiter), {QStringLiteral("-c"), QStringLiteral("echo ready; read line; exec sleep 3600")});
  ASSERT_EQ(application.waitForLine(QStringLiteral("ready")), QStringLiteral("ready"));
  const auto identified = [&reader, &application] {
    const auto records = reader.read();
    return std::ranges::any_of(records, [&](const auto& r) { return r.pid == application.pid() && r.match.program; });
  };
  // dash under the entry's path, still waiting on read, is the restricted program.
  EXPECT_TRUE(identified());
  // Nothing restricted runs now, yet the application's own process is still looked at.
  application.write("go\n");
  // Passes only when a later reading drops the match of the pid whose program changed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !identified(); }, 20000));
}

// A process that is not dumpable (it said so, or ran a setuid or setgid program) hides its
// program and environment from its own user; password managers do so. Its arguments still tell
// it, by the same rules as for a process that shows its program.
TEST(ProcessReaderTest, TellsARestrictedApplicationThatHidesItsProgram) {
  // seteuid and setpriv to another user need root.
  if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
  const passwd* user = ::getpwnam("nobody");
  if (user == nullptr) GTEST_SKIP() << "no user nobody to play";
  std::error_code missing;
  // canonical resolves symlinks, such as python3 to its versioned file. The error_code overload
  // reports a missing file instead of throwing.
  const std::string python = fs::canonical("/usr/bin/python3", missing).string();
  if (missing) GTEST_SKIP() << "no /usr/bin/python3 to make a process non-dumpable";
  const tessary::test::TemporaryFolder folder;
  // The scripts must be readable by nobody, who runs them below.
  fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  // Both scripts print ready and then keep reading stdin. Given hidden as their first argument,
  // they first make themselves non-dumpable.
  for (const char* script : {"notes.py", "other.py"}) {
    std::ofstream(folder / script) << "import ctypes, sys\n"
                                      "if sys.argv[1] == 'hidden':\n"
                                      "    ctypes.CDLL(None).prctl(4, 0, 0, 0, 0)  # PR_SET_DUMPABLE\n"
                                      "print('ready', flush=True)\n"
                                      "sys.stdin.read()\n";
  }
  // A second name for the same interpreter, so a process started through it has arguments that
  // begin with a path the entry does not name.
  fs::create_symlink(python, folder / "py");
  const std::string entry = folder / "notes.desktop";
  // Streaming an fs::path writes it in double quotes, so the script's path is one quoted word of
  // the Exec line.
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Notes\nExec=" << python << " "
                       << (folder / "notes.py") << " %F\n";
  // The test's own pid is the reader's, so the test process is never taken for an application.
  ProcessReader reader(OwnProcesses{::getpid(), {}}, std::chrono::seconds(0));
  reader.setRestrictedCommands(RestrictedCommands::fromEntries(
      {ApplicationEntry{QString::fromStdString(entry), QStringLiteral("notes.desktop"), {}, {}, {}}}));

  struct Row {
    const char* description;
    std::string program;
    const char* script;
    bool hidden;
    std::optional<QString> application;
  };
  // The first two rows differ only in hidden and expect the same entry. The last two also hide,
  // but run another script or the interpreter by another name, and expect none.
  const Row rows[] = {
      {"the restricted script", python, "notes.py", false, QStringLiteral("notes.desktop")},
      {"the restricted script, hiding its program", python, "notes.py", true, QStringLiteral("notes.desktop")},
      {"another script on the interpreter, hiding its program", python, "other.py", true, std::nullopt},
      {"the interpreter under another name, hiding its program", folder / "py", "notes.py", true, std::nullopt},
  };
  // A deque never moves its elements when it grows at the end, so each ChildProcess keeps its
  // place while more are added.
  std::deque<ChildProcess> children;
  for (const Row& row : rows) {
    children.emplace_back(QStringLiteral("/usr/bin/setpriv"),
                          asUser(*user) << QString::fromStdString(row.program)
                                        << QString::fromStdString(folder / row.script)
                                        << (row.hidden ? QStringLiteral("hidden") : QStringLiteral("shown")));
    // Waiting for ready makes sure the prctl call has happened before any reading.
    ASSERT_EQ(children.back().waitForLine(QStringLiteral("ready")), QStringLiteral("ready")) << row.description;
  }

  // From here /proc is read with nobody's permissions, so a non-dumpable process of nobody hides
  // its exe link as it would from its own user.
  const ActingAs acting(*user);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const pid_t pid = children[i].pid();
    // The exe link is readable exactly for the rows that did not hide.
    EXPECT_EQ(reader.proc().executable(pid).has_value(), !rows[i].hidden) << rows[i].description;
    EXPECT_EQ(applicationOf(reader, pid), rows[i].application) << rows[i].description;
  }
}

// A helper waiting as root (pkexec, sg at its password prompt) drops to the user and runs the
// restricted program in its own process, which the listing saw as another user's.
TEST(ProcessReaderTest, TellsARestrictedProgramThatAnotherUsersHelperRanAsTheUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
  const passwd* user = ::getpwnam("nobody");
  if (user == nullptr) GTEST_SKIP() << "no user nobody to play";
  const tessary::test::TemporaryFolder folder;
  fs::permissions(folder.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const std::string tool = folder / "tool";
  // A copy of sleep at its own path, so only this process runs the program the entry names.
  fs::copy_file(fs::canonical("/bin/sleep"), tool);
  const std::string entry = folder / "tool.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Tool\nExec=" << tool << " %U\n";
  ProcessReader reader(OwnProcesses{::getpid(), {}}, std::chrono::seconds(0));
  reader.setRestrictedCommands(RestrictedCommands::fromEntries(
      {ApplicationEntry{QString::fromStdString(entry), QStringLiteral("tool.desktop"), {}, {}, {}}}));
  // exec keeps the helper's pid throughout. sh is replaced by setpriv, which drops to nobody and
  // is then replaced by the tool sleeping 3600 seconds.
  const QString dropAndRun = QStringLiteral("exec /usr/bin/setpriv %1 %2 3600")
                                 .arg(asUser(*user).join(QLatin1Char(' ')), QString::fromStdString(tool));
  ChildProcess helper(QStringLiteral("sh"),
                      {QStringLiteral("-c"), QStringLiteral("echo ready; read line; ") + dropAndRun});
  ASSERT_EQ(helper.waitForLine(QStringLiteral("ready")), QStringLiteral("ready"));

  // Reading as nobody, the helper first shows up as root's process.
  const ActingAs acting(*user);
  // Before go the pid runs root's sh, which matches nothing.
  EXPECT_EQ(applicationOf(reader, helper.pid()), std::nullopt);
  helper.write("go\n");
  // The same pid must be identified once it runs the tool as nobody.
  EXPECT_TRUE(QTest::qWaitFor([&] { return applicationOf(reader, helper.pid()).has_value(); }, 20000));
  EXPECT_EQ(applicationOf(reader, helper.pid()), QStringLiteral("tool.desktop"));
}

// PidWindow(before, after) covers the pids handed out between two readings of the last pid. If
// either end is unknown, any pid may be new. From 100 to 100, none is new. From 100 to 120, 101
// through 120 may be new, but not 100 or 121. From 32000 to 40 the count wrapped, so pids above
// 32000 and up to 40 may be new, while 41 and 32000 may not.
TEST(PidWindowTest, TellsWhichPidsMayHaveBeenHandedOut) {
  struct Row {
    std::optional<pid_t> before;
    std::optional<pid_t> after;
    pid_t pid;
    bool mayBeNew;
  };
  const Row rows[] = {
      {std::nullopt, 100, 50, true}, {100, std::nullopt, 50, true}, {100, 100, 100, false}, {100, 100, 101, false},
      {100, 120, 100, false},        {100, 120, 101, true},         {100, 120, 120, true},  {100, 120, 121, false},
      {32000, 40, 32001, true},      {32000, 40, 40, true},         {32000, 40, 41, false}, {32000, 40, 32000, false},
  };
  for (const Row& row : rows) {
    // The message shows a missing end as -1.
    EXPECT_EQ(PidWindow(row.before, row.after).mayBeNew(row.pid), row.mayBeNew)
        << row.before.value_or(-1) << ".." << row.after.value_or(-1) << " " << row.pid;
  }
}

// Fake /proc with last pid 100. The test expects the reader to read a pid's stat again only for
// the reasons its name gives.
TEST(ProcessReaderTest, ReadsAgainOnlyWhatAPidHandedOutAGoneParentOrAnotherProgramMayHaveChanged) {
  FakeProc proc;
  proc.add({1, 0, "/bin/sh", "sh\0"s, "/init.scope", ""});
  proc.add({50, 1, "/bin/sh", "sh\0"s, "/session.scope", ""});
  proc.add({60, 50, "/bin/sh", "sh\0"s, "/session.scope", ""});
  proc.add({70, 1, "/bin/sh", "sh\0"s, "/session.scope", ""});
  proc.setLastPid(100);
  ProcessReader reader(OwnProcesses{}, std::chrono::seconds(0), proc.root());
  const auto parents = [&reader] {
    std::map<pid_t, pid_t> byPid;
    for (const ProcessRecord& record : reader.read()) byPid[record.pid] = record.parent;
    return byPid;
  };
  // The first reading takes every process.
  EXPECT_EQ(parents(), (std::map<pid_t, pid_t>{{1, 0}, {50, 1}, {60, 50}, {70, 1}}));

  // Changes no pid, parent or program shows are not read: nothing could have made them.
  proc.setParent(50, 7);
  proc.setParent(60, 7);
  proc.setParent(70, 7);
  // The window 101 to 120 covers none of 50, 60 or 70, so the rewritten parents stay unread and
  // the old ones are expected.
  proc.setLastPid(120);
  EXPECT_EQ(parents(), (std::map<pid_t, pid_t>{{1, 0}, {50, 1}, {60, 50}, {70, 1}}));

  // Pids up to 55 handed out again after wrapping: 50 may be a new process, and so may the
  // parent of 60; 7 is new. Another program in 70 is read again as well.
  proc.add({7, 1, "/bin/sh", "sh\0"s, "/session.scope", ""});
  // From 120 to 55 the window wraps: everything above 120, then 1 through 55. That takes in 7 and
  // 50 but not 60 or 70.
  proc.setLastPid(55);
  proc.setProgram(70, "/bin/true");
  // 60 is read again because its parent 50 may be new, and 70 because of its new program; all
  // three now show parent 7.
  EXPECT_EQ(parents(), (std::map<pid_t, pid_t>{{1, 0}, {7, 1}, {50, 7}, {60, 7}, {70, 7}}));

  // A parent that has gone leaves orphans, which are read again.
  for (const pid_t orphan : {50, 60, 70}) proc.setParent(orphan, 1);
  // With 7 gone, 50, 60 and 70 are orphans whose stats say parent 1, and the next reading expects
  // exactly that.
  proc.remove(7);
  EXPECT_EQ(parents(), (std::map<pid_t, pid_t>{{1, 0}, {50, 1}, {60, 1}, {70, 1}}));
}

// update returns whether a listing changed the records; a second listing with nothing changed
// returns false.
TEST(ProcessReaderTest, TellsWhetherAListingChangedTheRecords) {
  FakeProc proc;
  proc.add({1, 0, "/bin/sh", "sh\0"s, "/init.scope", ""});
  proc.add({50, 1, "/bin/sh", "sh\0"s, "/session.scope", ""});
  proc.setLastPid(100);
  ProcessReader reader(OwnProcesses{}, std::chrono::seconds(0), proc.root());
  // The first update fills the empty records.
  EXPECT_TRUE(reader.update());
  EXPECT_FALSE(reader.update());

  struct Change {
    const char* change;
    std::function<void()> make;
  };
  // Each change is made in turn and must make update return true once, then false.
  const std::vector<Change> changes{
      {"a new process",
       [&] {
         proc.add({101, 50, "/bin/sh", "sh\0"s, "/session.scope", ""});
         // The last pid moves to 101 so that the new pid falls inside the window.
         proc.setLastPid(101);
       }},
      {"a process gone", [&] { proc.remove(101); }},
      {"an orphan moved to another parent",
       [&] {
         // With 1 gone, 50 is an orphan that now reports parent 7.
         proc.remove(1);
         proc.setParent(50, 7);
       }},
  };
  for (const auto& [change, make] : changes) {
    make();
    EXPECT_TRUE(reader.update()) << change;
    EXPECT_FALSE(reader.update()) << change << ", listed again";
  }
  // Only 50 remains after 1 and 101 are removed.
  EXPECT_EQ(reader.records().size(), 1U);
}

}  // namespace
}  // namespace corvina
