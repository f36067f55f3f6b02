// Which real processes are taken for a restricted application, each started in the shape it has
// in real life, on a desktop of its own: every row is asked to quit or left alone.
#include "ChildProcess.h"
#include "platform/linux/DesktopApplicationCatalog.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/ProcFs.h"
#include "platform/linux/ProcessReader.h"
#include "platform/linux/ProcessTable.h"
#include "QtPrinters.h"
#include "TestApplication.h"
#include "platform/linux/X11Connection.h"
#include "fixtures/TemporaryFolder.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvina {
namespace {

namespace fs = std::filesystem;
using tessary::test::ChildProcess;
using Words = std::vector<std::string>;

constexpr int kPatience = 20000;  // ms; never waited out when things work

QString text(const std::string& value) { return QString::fromStdString(value); }

// One process of the table and what must become of it.
struct Row {
  std::string description;
  pid_t pid = 0;
  std::optional<QString> identifier;  // none: left alone
  pid_t instance = 0;                 // the instance it belongs to, when not its own
  bool endsWithItsParent = false;     // left alone, but its parent takes it along when it quits
};

class RestrictionShapesTest : public testing::Test {
protected:
  // GLib reads the XDG variables once per process.
  static void SetUpTestSuite() {
    tessary::test::testApplication();
    folder_ = std::make_unique<tessary::test::TemporaryFolder>("tessary-shapes");
    // Another user runs a program from here too.
    fs::permissions(folder_->path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    qputenv("XDG_DATA_HOME", text(*folder_ / "data").toUtf8());
    qputenv("XDG_DATA_DIRS", text(*folder_ / "none").toUtf8());
    fs::create_directories(*folder_ / "data/applications");
  }
  static void TearDownTestSuite() { folder_.reset(); }

  ~RestrictionShapesTest() override {
    for (const pid_t pid : strays_) ::kill(pid, SIGKILL);
  }

  static std::string path(const std::string& relative) { return *folder_ / relative; }
  static std::string entry(const std::string& name) { return path("data/applications/" + name + ".desktop"); }
  static QString identifier(const std::string& name) { return text(name + ".desktop"); }
  static void writeEntry(const std::string& name, const std::string& exec) {
    std::ofstream(entry(name)) << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec << "\n";
  }
  static std::string program(const std::string& name, const std::string& content) {
    std::ofstream(path(name)) << content;
    fs::permissions(path(name), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    return path(name);
  }
  static std::string copyOf(const std::string& file, const std::string& name) {
    fs::copy_file(file, path(name), fs::copy_options::overwrite_existing);
    return path(name);
  }
  static std::string linkTo(const std::string& target, const std::string& name) {
    fs::create_symlink(target, path(name));
    return path(name);
  }

  // Restricts the entries, for the workspace that asks and the reader that shows what it sees.
  void restrict(const std::vector<std::string>& names, const OwnProcesses& own) {
    QList<ApplicationEntry> entries;
    for (const std::string& name : names)
      entries.append(ApplicationEntry{text(entry(name)), identifier(name), {}, {}, {}});
    workspace_ = std::make_unique<LinuxWorkspace>(X11Connection::open(), X11Connection::open(), own);
    QCoro::waitFor(workspace_->setRestrictedEntries(entries));
    reader_ = std::make_unique<ProcessReader>(own);
    reader_->setRestrictedCommands(RestrictedCommands::fromEntries(entries));
  }

  pid_t start(const std::string& program, const QStringList& arguments) {
    auto& child = children_.emplace_back(std::make_unique<ChildProcess>(text(program), arguments));
    return child->pid();
  }
  // A shell that ends by running the command, so the pid is the command's.
  pid_t startShell(const std::string& script, const Words& argumentsOnceRunning) {
    start("/bin/sh", {QStringLiteral("-c"), text(script)});
    return waitForProcess(argumentsOnceRunning);
  }
  // A process this test did not start itself (a launcher did, or a shell left it), by its argv;
  // argv[0] by its file name, as launchers put a name or a path there. The oldest one: a child
  // it forks shows the same argv until it runs its own program.
  pid_t waitForProcess(const Words& arguments) {
    const auto fileName = [](const std::string& word) { return fs::path(word).filename(); };
    const auto matches = [&](const Words& found) {
      return found.size() == arguments.size() && !found.empty() && fileName(found[0]) == fileName(arguments[0]) &&
             std::equal(found.begin() + 1, found.end(), arguments.begin() + 1);
    };
    pid_t found = 0;
    std::uint64_t startedAt = 0;
    static_cast<void>(QTest::qWaitFor(
        [&] {
          for (const pid_t pid : proc_.processes()) {
            if (strays_.contains(pid) || !matches(proc_.arguments(pid))) continue;
            const auto stat = proc_.stat(pid);
            if (!stat || (found != 0 && stat->startTime >= startedAt)) continue;
            found = pid;
            startedAt = stat->startTime;
          }
          return found != 0;
        },
        kPatience));
    if (found != 0) strays_.insert(found);
    return found;
  }
  pid_t launchWithGio(const std::string& name, const QStringList& files, const Words& argumentsOnceRunning) {
    // The launched program keeps gio's output, which must outlive gio.
    EXPECT_EQ(
        QProcess::execute(QStringLiteral("gio"), QStringList{QStringLiteral("launch"), text(entry(name))} + files), 0);
    return waitForProcess(argumentsOnceRunning);
  }
  pid_t launchWithCatalog(const std::string& name, const Words& argumentsOnceRunning) {
    EXPECT_TRUE(QCoro::waitFor(catalog_.launch(text(entry(name)))));
    return waitForProcess(argumentsOnceRunning);
  }

  bool running(pid_t pid) const {
    const auto stat = proc_.stat(pid);
    return stat && stat->isRunning();
  }

  // Each row is found in its instance or nowhere; the instances found are asked to quit and end,
  // and what was left alone runs on.
  void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) EXPECT_NE(row.pid, 0) << row.description << ": not started";
    if (HasFailure()) return;
    const auto instanceOf = [](const ProcessTable& table, const Row& row) { return table.applicationOf(row.pid); };
    // A launcher's process is read afresh until it settles; every row that must be found is
    // found within the deadline.
    static_cast<void>(QTest::qWaitFor(
        [&] {
          const ProcessTable table(reader_->read());
          return std::all_of(rows.begin(), rows.end(),
                             [&](const Row& row) { return !row.identifier || instanceOf(table, row); });
        },
        kPatience));
    const ProcessTable table(reader_->read());
    std::set<pid_t> asked;
    for (const Row& row : rows) {
      const auto instance = instanceOf(table, row);
      EXPECT_EQ(instance ? instance->bundleIdentifier : std::nullopt, row.identifier) << row.description;
      if (!row.identifier || !instance) continue;
      EXPECT_EQ(instance->pid, row.instance != 0 ? row.instance : row.pid) << row.description;
      asked.insert(instance->pid);
    }
    for (const RunningApplication& application : workspace_->runningApplications()) {
      if (asked.contains(application.pid)) workspace_->requestQuit(application);
    }
    for (const Row& row : rows) {
      if (!row.identifier) continue;
      EXPECT_TRUE(QTest::qWaitFor([&] { return !running(row.pid); }, kPatience)) << row.description;
    }
    for (const Row& row : rows) {
      if (row.identifier || row.endsWithItsParent) continue;
      EXPECT_TRUE(running(row.pid)) << row.description << ": ended";
    }
  }

  static inline std::unique_ptr<tessary::test::TemporaryFolder> folder_;
  DesktopApplicationCatalog catalog_;
  ProcFs proc_;
  std::vector<std::unique_ptr<ChildProcess>> children_;
  std::set<pid_t> strays_;
  std::unique_ptr<LinuxWorkspace> workspace_;
  std::unique_ptr<ProcessReader> reader_;
};

TEST_F(RestrictionShapesTest, EachShapeIsAskedToQuitOrLeftAlone) {
  const std::string window = TESSARY_TEST_WINDOW;
  const std::string python = fs::canonical("/usr/bin/python3.11").string();
  const std::string sleep = fs::canonical("/bin/sleep").string();
  const std::string sleepScript = "import time\ntime.sleep(3600)\n";
  program("daemon.py", sleepScript);
  program("launched.py", sleepScript);
  program("notes.py", sleepScript);
  program("wrapper", "#!/bin/sh\nexec sleep 3601 \"$@\"\n");
  program("gio-file", "");
  // One binary under two names, a link to one of them, and a renamed copy of it.
  copyOf(sleep, "shared");
  linkTo("shared", "tool-a");
  linkTo(path("shared"), "tool-b");
  linkTo("tool-a", "ta");
  copyOf(sleep, "renamed");
  // A stand-in for Tessary's own program.
  const std::string tessary = copyOf(sleep, "tessary");

  writeEntry("terminal", window + " %U");
  writeEntry("spawner", window + " --no-window --spawn sleep 3602");
  writeEntry("python", "/usr/bin/python3.11 %f");
  writeEntry("notes", "/usr/bin/python3.11 " + path("notes.py") + " %F");
  writeEntry("tool-a", path("tool-a") + " %U");
  writeEntry("wrapper", path("wrapper"));
  writeEntry("self", fs::read_symlink("/proc/self/exe").string());
  restrict({"terminal", "spawner", "python", "notes", "tool-a", "wrapper", "self"},
           OwnProcesses{::getpid(), {tessary}});

  const pid_t spawner = launchWithCatalog("spawner", {window, "--no-window", "--spawn", "sleep", "3602"});
  const pid_t family = start(
      window, {QStringLiteral("--no-window"), QStringLiteral("--spawn"), text(window), QStringLiteral("--no-window")});
  const auto markedBy = [&](const std::string& name, const std::string& pid) {
    return "export GIO_LAUNCHED_DESKTOP_FILE='" + entry(name) + "' GIO_LAUNCHED_DESKTOP_FILE_PID=" + pid + "; ";
  };
  const std::vector<Row> rows{
      {"a restricted program launched through gio launch",
       launchWithGio("terminal", {text(path("gio-file"))}, {window, path("gio-file")}), identifier("terminal")},
      {"a restricted program started by hand", start(window, {}), identifier("terminal")},
      {"a restricted interpreter launched through gio launch",
       launchWithGio("python", {text(path("launched.py"))}, {python, path("launched.py")}), identifier("python")},
      {"a script on the restricted interpreter", start(python, {text(path("daemon.py"))}), std::nullopt},
      {"the restricted interpreter running a command", start(python, {QStringLiteral("-c"), text(sleepScript)}),
       std::nullopt},
      {"the restricted script started by hand", start(python, {text(path("notes.py"))}), identifier("notes")},
      {"an orphan carrying the terminal's mark",
       startShell(markedBy("terminal", "$$") + "sleep 3603 & echo", {"sleep", "3603"}), std::nullopt},
      {"the restricted application launched from its entry", spawner, identifier("spawner")},
      {"a different program started by the restricted application", waitForProcess({"sleep", "3602"}), std::nullopt, 0,
       true},
      {"the restricted application by hand", family, identifier("terminal")},
      {"its child running the same binary", waitForProcess({window, "--no-window"}), identifier("terminal"), family},
      {"the binary under the entry's name", start(path("tool-a"), {QStringLiteral("3604")}), identifier("tool-a")},
      {"the same binary under another name", start(path("tool-b"), {QStringLiteral("3605")}), std::nullopt},
      {"a link to the entry's name", start(path("ta"), {QStringLiteral("3606")}), identifier("tool-a")},
      {"a renamed copy of the binary", start(path("renamed"), {QStringLiteral("3607")}), std::nullopt},
      {"a wrapper script entry launched from its entry, after it ran exec",
       launchWithCatalog("wrapper", {"sleep", "3601"}), identifier("wrapper")},
      {"Tessary itself, though an entry runs its program", ::getpid(), std::nullopt},
      {"Tessary started with the terminal's mark",
       startShell(markedBy("terminal", "$$") + "exec " + tessary + " 3608", {tessary, "3608"}), std::nullopt},
  };
  check(rows);
}

TEST_F(RestrictionShapesTest, AnotherUsersProcessIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  const std::string tool = copyOf(fs::canonical("/bin/sleep").string(), "tool");
  writeEntry("tool", tool + " %U");
  restrict({"tool"}, OwnProcesses{::getpid(), {}});
  const std::vector<Row> rows{
      {"the restricted program, the user's own", start(tool, {QStringLiteral("3609")}), identifier("tool")},
      {"the restricted program of another user",
       start("/usr/bin/setpriv", {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), text(tool), QStringLiteral("3610")}),
       std::nullopt},
  };
  check(rows);
}

}  // namespace
}  // namespace corvina
