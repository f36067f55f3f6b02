// The workspace against a real X server with openbox, real windows and real processes.
#include "ChildProcess.h"
#include "platform/linux/DesktopApplicationCatalog.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/ProcFs.h"
#include "QtPrinters.h"
#include "TestApplication.h"
#include "platform/linux/X11ClientWindows.h"
#include "platform/linux/X11Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <memory>

namespace corvina {
namespace {

using tessary::test::ChildProcess;

constexpr int kPatience = 20000;  // ms; generous for a loaded machine, never waited out when things work

// The helper program built with the tests. Its flags (--no-window, --refuse-close, --block-term,
// --spawn) pick how it behaves, and it prints the lines the tests wait for: ready, spawned PID,
// close-refused and terminated.
const QString kWindowProgram = QStringLiteral(TESSARY_TEST_WINDOW);

// Each test gets a fresh workspace over its own X connections, restricted to the test window and
// sleeper entries. The desktop entries live in a temporary XDG data home shared by the whole
// suite.
class WorkspaceTest : public testing::Test {
protected:
  // GLib reads the XDG variables once per process.
  static void SetUpTestSuite() {
    tessary::test::testApplication();
    dataHome_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", dataHome_->path().toUtf8());
    // XDG_DATA_DIRS points at a path inside the temporary folder that nothing creates, so only the
    // entries written here can be found.
    qputenv("XDG_DATA_DIRS", dataHome_->filePath(QStringLiteral("none")).toUtf8());
    // The test window and background entries run the same program and differ only in the
    // --no-window word. Terminal has exactly the same command as background, so only a launch mark
    // can tell those two apart.
    write(QStringLiteral("org.tessary.TestWindow.desktop"),
          QStringLiteral("Name=Test Window\nExec=") + kWindowProgram + QStringLiteral(" %U\n"));
    write(QStringLiteral("background.desktop"),
          QStringLiteral("Name=Background\nExec=") + kWindowProgram + QStringLiteral(" --no-window\n"));
    write(QStringLiteral("terminal.desktop"),
          QStringLiteral("Name=Terminal\nExec=") + kWindowProgram + QStringLiteral(" --no-window\n"));
    // Sleeper runs sleep 3600, so its fixed word 3600 is part of what identifies it.
    write(QStringLiteral("sleeper.desktop"), QStringLiteral("Name=Sleeper\nExec=sleep 3600\n"));
  }
  // Deletes the temporary folder, and with it the entries, after the last test.
  static void TearDownTestSuite() { dataHome_.reset(); }

  // Prefixes the group header and Type line, so each body holds only Name and Exec. The function
  // returns void because ASSERT_TRUE, which stops the test when the file cannot be opened, only
  // works in a void function.
  static void write(const QString& name, const QString& body) {
    const QString folder = dataHome_->filePath(QStringLiteral("applications"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\n" + body.toUtf8());
  }
  static QString entryPath(const QString& name) { return dataHome_->filePath(QStringLiteral("applications/") + name); }

  void SetUp() override {
    // Fails every test early when no X display could be opened.
    ASSERT_TRUE(requests_) << "no X display";
    ASSERT_TRUE(workspace_);
    // The default restriction for every test; a test that needs the background entry calls
    // restrict again.
    restrict({"org.tessary.TestWindow.desktop", "sleeper.desktop"});
  }

  // Reads each named entry through the real catalog and installs them as the workspace's
  // restricted set, waiting for that task. An entry that cannot be read stops the test and reports
  // its name.
  void restrict(std::initializer_list<const char*> names) {
    QList<ApplicationEntry> restricted;
    for (const auto* name : names) {
      const auto entry = catalog_.read(entryPath(QString::fromLatin1(name)));
      ASSERT_TRUE(entry) << name;
      restricted.append(*entry);
    }
    QCoro::waitFor(workspace_->setRestrictedEntries(restricted));
  }

  // A snapshot with no waiting: the first running application with this pid, or nothing.
  std::optional<RunningApplication> listed(pid_t pid) {
    const auto applications = workspace_->runningApplications();
    const auto found = std::find_if(applications.begin(), applications.end(),
                                    [pid](const RunningApplication& application) { return application.pid == pid; });
    if (found == applications.end()) return std::nullopt;
    return *found;
  }
  // Polls listed until the pid appears or kPatience runs out; qWaitFor runs the event loop between
  // polls so the workspace can update its listing.
  std::optional<RunningApplication> waitUntilListed(pid_t pid) {
    std::optional<RunningApplication> application;
    static_cast<void>(QTest::qWaitFor([&] { return (application = listed(pid)).has_value(); }, kPatience));
    return application;
  }
  // Matches by bundle identifier, for a process whose pid the test never learns; if several match,
  // the last one in the listing wins.
  std::optional<RunningApplication> waitForIdentifier(const QString& identifier) {
    std::optional<RunningApplication> application;
    // The caller checks the result; a timeout leaves it empty.
    static_cast<void>(QTest::qWaitFor(
        [&] {
          for (const RunningApplication& running : workspace_->runningApplications()) {
            if (running.bundleIdentifier == identifier) application = running;
          }
          return application.has_value();
        },
        kPatience));
    return application;
  }
  // The window manager lists the process's window, so a close request can reach it.
  xcb_window_t waitForWindow(pid_t pid) {
    xcb_window_t window = XCB_WINDOW_NONE;
    static_cast<void>(QTest::qWaitFor(
        [&] {
          // Reads the window list and each window's owning pid afresh on every poll.
          const auto owners = windows_.owners(windows_.list());
          const auto found =
              std::find_if(owners.begin(), owners.end(), [pid](const WindowOwner& owner) { return owner.pid == pid; });
          if (found != owners.end()) window = found->window;
          return window != XCB_WINDOW_NONE;
        },
        kPatience));
    return window;
  }
  // The environment a child gets when launched from that entry: GIO_LAUNCHED_DESKTOP_FILE is the
  // launch mark, naming the entry's path.
  static QProcessEnvironment launchedFrom(const QString& entry) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), entryPath(entry));
    return environment;
  }

  DesktopApplicationCatalog catalog_;
  // The connection the test itself uses to list windows; windows_ reads through it.
  std::unique_ptr<X11Connection> requests_ = X11Connection::open();
  X11ClientWindows windows_{*requests_};
  // The workspace gets two X connections of its own, and this test process's pid in OwnProcesses.
  std::unique_ptr<LinuxWorkspace> workspace_ =
      std::make_unique<LinuxWorkspace>(X11Connection::open(), X11Connection::open(), OwnProcesses{::getpid(), {}});
  ProcFs proc_;
  // Shared by the whole suite: created in SetUpTestSuite before any test runs and reset in
  // TearDownTestSuite.
  static inline std::unique_ptr<QTemporaryDir> dataHome_;
};

// The child has no launch mark, so its command words alone must pick the test window entry. Its
// startTime must equal the kernel's start time for that pid.
TEST_F(WorkspaceTest, IdentifiesARestrictedProgramByItsCommand) {
  ChildProcess window(kWindowProgram, {QStringLiteral("--no-window")});
  // ready means the child is up and can be found by its command.
  ASSERT_FALSE(window.waitForLine(QStringLiteral("ready")).isEmpty());
  const auto application = waitUntilListed(window.pid());
  ASSERT_TRUE(application);
  EXPECT_EQ(application->bundleIdentifier, QStringLiteral("org.tessary.TestWindow.desktop"));
  EXPECT_EQ(application->startTime, proc_.stat(window.pid())->startTime);
  EXPECT_FALSE(workspace_->isTerminated(*application));

  // The same program is anonymous once no restricted entry names it.
  QCoro::waitFor(workspace_->setRestrictedEntries({}));
  // With an empty restriction the process is no longer listed at all.
  EXPECT_FALSE(listed(window.pid()));
}

TEST_F(WorkspaceTest, IdentifiesAProcessLaunchedFromItsDesktopEntry) {
  // Its program is another restricted entry's too: the launch tells which one started it.
  restrict({"org.tessary.TestWindow.desktop", "background.desktop"});
  // The launch goes through the real catalog, so the child carries the background entry's launch
  // mark. Its pid is unknown, which is why the test searches by identifier.
  ASSERT_TRUE(QCoro::waitFor(catalog_.launch(entryPath(QStringLiteral("background.desktop")))));
  const auto application = waitForIdentifier(QStringLiteral("background.desktop"));
  ASSERT_TRUE(application);
  workspace_->requestQuit(*application);  // no window: SIGTERM
  EXPECT_TRUE(QTest::qWaitFor([&] { return workspace_->isTerminated(*application); }, kPatience));
}

// The parent carries background.desktop's mark and spawns a helper running the same command. Only
// the parent may be listed.
TEST_F(WorkspaceTest, ListsAnApplicationOnceWithItsHelpers) {
  ChildProcess parent(
      kWindowProgram,
      {QStringLiteral("--no-window"), QStringLiteral("--spawn"), kWindowProgram, QStringLiteral("--no-window")},
      launchedFrom(QStringLiteral("background.desktop")));
  const QString spawned = parent.waitForLine(QStringLiteral("spawned "));
  ASSERT_FALSE(spawned.isEmpty());
  // The line reads "spawned PID", so the second space-separated word is the child's pid.
  const pid_t helper = spawned.section(QLatin1Char(' '), 1).toInt();

  const auto application = waitUntilListed(parent.pid());
  ASSERT_TRUE(application);
  // The mark names no process: only its program tells the application.
  EXPECT_EQ(application->bundleIdentifier, QStringLiteral("org.tessary.TestWindow.desktop"));
  // The helper must still be alive, so that its absence from the listing cannot come from its
  // having exited.
  ASSERT_TRUE(proc_.stat(helper));
  EXPECT_FALSE(listed(helper));
}

TEST_F(WorkspaceTest, ListsARestrictedProgramStartedFromAnotherApplicationOnItsOwn) {
  // A terminal, say, whose shell starts a restricted program: the child inherits the terminal's
  // launch mark but runs the restricted entry's command.
  ChildProcess terminal(
      kWindowProgram,
      {QStringLiteral("--no-window"), QStringLiteral("--spawn"), QStringLiteral("sleep"), QStringLiteral("3600")},
      launchedFrom(QStringLiteral("terminal.desktop")));
  const QString spawned = terminal.waitForLine(QStringLiteral("spawned "));
  ASSERT_FALSE(spawned.isEmpty());
  const pid_t sleeper = spawned.section(QLatin1Char(' '), 1).toInt();
  // The same program with other fixed words is not the restricted command.
  ChildProcess otherSleep(QStringLiteral("sleep"), {QStringLiteral("3599")});

  const auto started = waitUntilListed(sleeper);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->bundleIdentifier, QStringLiteral("sleeper.desktop"));
  // The terminal runs the test window program, so it is listed under that entry. value_or turns a
  // missing listing into an empty identifier, which fails the comparison plainly.
  EXPECT_EQ(listed(terminal.pid()).value_or(RunningApplication{}).bundleIdentifier,
            QStringLiteral("org.tessary.TestWindow.desktop"));
  EXPECT_FALSE(listed(otherSleep.pid()));
}

// With a window showing, requestQuit asks it to close. A normal exit with code 0 and no terminated
// line shows that the close request ended the process, not SIGTERM.
TEST_F(WorkspaceTest, AnApplicationThatAcceptsTheCloseRequestQuits) {
  ChildProcess window(kWindowProgram, {});
  ASSERT_NE(waitForWindow(window.pid()), XCB_WINDOW_NONE);
  const auto application = waitUntilListed(window.pid());
  ASSERT_TRUE(application);

  workspace_->requestQuit(*application);
  // waitForExit must succeed before the exit status and code can be read.
  ASSERT_TRUE(window.waitForExit());
  EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(window.exitCode(), 0);
  EXPECT_FALSE(window.lines().contains(QStringLiteral("terminated")));  // closed, not signalled
  EXPECT_TRUE(workspace_->isTerminated(*application));
}

// With --refuse-close the child answers a close with close-refused and stays up, and the workspace
// must not fall back to SIGTERM.
TEST_F(WorkspaceTest, AnApplicationThatRefusesKeepsRunning) {
  ChildProcess window(kWindowProgram, {QStringLiteral("--refuse-close")});
  ASSERT_NE(waitForWindow(window.pid()), XCB_WINDOW_NONE);
  const auto application = waitUntilListed(window.pid());
  ASSERT_TRUE(application);

  workspace_->requestQuit(*application);
  EXPECT_EQ(window.waitForLine(QStringLiteral("close-refused")), QStringLiteral("close-refused"));
  EXPECT_TRUE(window.running());
  EXPECT_FALSE(workspace_->isTerminated(*application));
  EXPECT_FALSE(window.lines().contains(QStringLiteral("terminated")));
}

// requestQuitAgain answers true only for a window asked right after it was listed, and only the
// first time; a window asked well after listing gets no second ask.
TEST_F(WorkspaceTest, AWindowAskedBeforeItWasReadyIsAskedOnceMore) {
  ChildProcess fresh(kWindowProgram, {QStringLiteral("--refuse-close")});
  ASSERT_NE(waitForWindow(fresh.pid()), XCB_WINDOW_NONE);
  const auto application = waitUntilListed(fresh.pid());
  ASSERT_TRUE(application);
  // Counts the close-refused lines the child has printed so far.
  const auto refusals = [](ChildProcess& window) { return window.lines().count(QStringLiteral("close-refused")); };

  // Asked the moment it is listed, when its client may not act on it yet.
  workspace_->requestQuit(*application);
  EXPECT_TRUE(QTest::qWaitFor([&] { return refusals(fresh) == 1; }, kPatience));
  EXPECT_TRUE(workspace_->requestQuitAgain(*application));
  EXPECT_TRUE(QTest::qWaitFor([&] { return refusals(fresh) == 2; }, kPatience));
  EXPECT_FALSE(workspace_->requestQuitAgain(*application));  // once more, not more

  // A window listed for a while was ready when asked: its refusal stands.
  ChildProcess settled(kWindowProgram, {QStringLiteral("--refuse-close")});
  ASSERT_NE(waitForWindow(settled.pid()), XCB_WINDOW_NONE);
  const auto settledApplication = waitUntilListed(settled.pid());
  ASSERT_TRUE(settledApplication);
  // Puts the request well after listing, the settled case that requestQuitAgain must not retry.
  QTest::qWait(1200);
  workspace_->requestQuit(*settledApplication);
  EXPECT_TRUE(QTest::qWaitFor([&] { return refusals(settled) == 1; }, kPatience));
  EXPECT_FALSE(workspace_->requestQuitAgain(*settledApplication));
  EXPECT_TRUE(settled.running());
}

// --block-term keeps SIGTERM from ending the child, so it is still there when requestQuitAgain is
// called. kill cleans it up afterwards.
TEST_F(WorkspaceTest, AProcessWithoutWindowsGetsOneSigterm) {
  ChildProcess process(kWindowProgram, {QStringLiteral("--no-window"), QStringLiteral("--block-term")});
  ASSERT_FALSE(process.waitForLine(QStringLiteral("ready")).isEmpty());
  const auto application = waitUntilListed(process.pid());
  ASSERT_TRUE(application);
  workspace_->requestQuit(*application);
  // Nothing left to ask politely, and no second signal.
  EXPECT_FALSE(workspace_->requestQuitAgain(*application));
  process.kill();
}

TEST_F(WorkspaceTest, AProcessWithoutWindowsGetsSigterm) {
  ChildProcess window(kWindowProgram, {QStringLiteral("--no-window")});
  // The window never appears, so requestQuit takes the SIGTERM path.
  ASSERT_FALSE(window.waitForLine(QStringLiteral("ready")).isEmpty());  // it handles SIGTERM from now on
  const auto application = waitUntilListed(window.pid());
  ASSERT_TRUE(application);

  workspace_->requestQuit(*application);
  EXPECT_EQ(window.waitForLine(QStringLiteral("terminated")), QStringLiteral("terminated"));
  ASSERT_TRUE(window.waitForExit());
  EXPECT_TRUE(workspace_->isTerminated(*application));
}

TEST_F(WorkspaceTest, AWindowThatCannotBeAskedToCloseLeavesSigterm) {
  // Window managers answer _NET_CLOSE_WINDOW for a window without WM_DELETE_WINDOW by cutting its
  // client off the server. Such a window, made here for the process, must not be closed that way.
  ChildProcess process(kWindowProgram, {QStringLiteral("--no-window")});
  ASSERT_FALSE(process.waitForLine(QStringLiteral("ready")).isEmpty());
  const auto owner = X11Connection::open();
  ASSERT_TRUE(owner);
  // Creates a window on a separate connection owned by the test. It has _NET_WM_PID set to the
  // child's pid and no WM_DELETE_WINDOW, and it is mapped and flushed so the window manager lists
  // it under that pid.
  const xcb_window_t window = xcb_generate_id(owner->get());
  const xcb_screen_t* screen = owner->ewmh()->screens[owner->screen()];
  xcb_create_window(owner->get(), XCB_COPY_FROM_PARENT, window, owner->root(), 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_ewmh_set_wm_pid(owner->ewmh(), window, static_cast<std::uint32_t>(process.pid()));
  xcb_map_window(owner->get(), window);
  xcb_flush(owner->get());
  ASSERT_EQ(waitForWindow(process.pid()), window);

  const auto application = waitUntilListed(process.pid());
  ASSERT_TRUE(application);
  workspace_->requestQuit(*application);
  EXPECT_EQ(process.waitForLine(QStringLiteral("terminated")), QStringLiteral("terminated"));
  // The window still exists and its connection is not broken, so the workspace sent SIGTERM rather
  // than a close request.
  const auto stillListed = windows_.list();
  EXPECT_NE(std::find(stillListed.begin(), stillListed.end(), window), stillListed.end());
  EXPECT_FALSE(owner->broken());
}

TEST_F(WorkspaceTest, AStaleRecordIsTerminatedAndNeverSignalled) {
  // SIGTERM stays pending in this process, where /proc shows it.
  ChildProcess window(kWindowProgram, {QStringLiteral("--no-window"), QStringLiteral("--block-term")});
  ASSERT_FALSE(window.waitForLine(QStringLiteral("ready")).isEmpty());
  const auto application = waitUntilListed(window.pid());
  ASSERT_TRUE(application);
  // Reads the ShdPnd hex mask from /proc/PID/status, where bit SIGTERM-1 marks a pending SIGTERM;
  // the offset 7 skips the "ShdPnd:" label. A missing file or line counts as not pending.
  const auto termPending = [&] {
    const auto status = proc_.read(window.pid(), "status").value_or(std::string());
    const auto line = status.find("ShdPnd:");
    return line != std::string::npos && (std::stoull(status.substr(line + 7), nullptr, 16) & (1ULL << (SIGTERM - 1)));
  };

  // The pid now names a process that started at another time.
  RunningApplication stale = *application;
  // A start time one tick later no longer matches the live process, as if the pid had been reused.
  stale.startTime += 1;
  EXPECT_TRUE(workspace_->isTerminated(stale));
  workspace_->requestQuit(stale);
  EXPECT_FALSE(termPending());

  // The real record still gets SIGTERM. This proves the stale case was refused because of the
  // record, not because the process could not be signalled.
  workspace_->requestQuit(*application);
  EXPECT_TRUE(termPending());
  window.kill();
}

TEST_F(WorkspaceTest, AnnouncesNewAndActivatedWindows) {
  // Both signals carry the RunningApplication as their first argument, which announced unpacks.
  QSignalSpy launched(workspace_.get(), &Workspace::applicationLaunched);
  QSignalSpy activated(workspace_.get(), &Workspace::applicationActivated);
  const auto announced = [](const QSignalSpy& spy, pid_t pid) {
    return std::any_of(spy.begin(), spy.end(), [pid](const QList<QVariant>& arguments) {
      return arguments.front().value<RunningApplication>().pid == pid;
    });
  };
  const auto activate = [this](pid_t pid) {
    const xcb_window_t window = waitForWindow(pid);
    // xdotool activates the window; QProcess::execute returns its exit code, which must be 0.
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window)});
  };

  ChildProcess first(kWindowProgram, {});
  ChildProcess second(kWindowProgram, {});
  EXPECT_TRUE(QTest::qWaitFor([&] { return announced(launched, first.pid()); }, kPatience));
  EXPECT_TRUE(QTest::qWaitFor([&] { return announced(launched, second.pid()); }, kPatience));
  // The earliest launch announcement, for whichever child came first, must carry the test window
  // identifier and the kernel's start time.
  const auto application = launched.constFirst().front().value<RunningApplication>();
  EXPECT_EQ(application.bundleIdentifier, QStringLiteral("org.tessary.TestWindow.desktop"));
  EXPECT_EQ(application.startTime, proc_.stat(application.pid)->startTime);

  EXPECT_EQ(activate(first.pid()), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return announced(activated, first.pid()); }, kPatience));
  EXPECT_EQ(activate(second.pid()), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return announced(activated, second.pid()); }, kPatience));
}

}  // namespace
}  // namespace corvina
