// Desktop entries read, listed and launched through GIO, from real .desktop files in private
// XDG data folders.
#include "platform/linux/DesktopApplicationCatalog.h"
#include "platform/linux/InstalledApplications.h"
#include "QtPrinters.h"
#include "TestApplication.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace corvina {
namespace {

// Fixture whose entries live in a private XDG_DATA_HOME/applications folder, written once for the
// whole suite; XDG_DATA_DIRS points at a second, empty temporary folder, so listings see only the
// entries written here and none of the host's.
class CatalogTest : public testing::Test {
protected:
  // GLib reads the XDG variables once per process, so one set of folders serves every test.
  static void SetUpTestSuite() {
    tessary::test::testApplication();
    dataHome_ = std::make_unique<QTemporaryDir>();
    systemData_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", dataHome_->path().toUtf8());
    qputenv("XDG_DATA_DIRS", systemData_->path().toUtf8());
    // Exec begins with sh, so the executable is sh as found on PATH; Name[ja] feeds the
    // localization test.
    write(QStringLiteral("editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Alpha Editor\nName[ja]=アルファ エディタ\n"
          "Exec=sh -c 'exec cat \"$@\"' editor %F\nIcon=accessories-text-editor\n");
    // TryExec names true while Exec names sleep, to show which key wins; there is no Icon key.
    write(QStringLiteral("tool.desktop"),
          "[Desktop Entry]\nType=Application\nName=Beta Tool\nTryExec=true\nExec=sleep 1\n");
    // Kept in a subfolder so its desktop file ID joins folder and name with a dash:
    // kde-viewer.desktop.
    write(QStringLiteral("kde/viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Gamma Viewer\nExec=/bin/cat %u\n");
    write(QStringLiteral("notes.txt"), "not a program\n");
    // Without an execute bit, notes.txt is no program, so data.desktop, whose Exec is its absolute
    // path, is refused; being no .desktop file, notes.txt is never listed.
    QFile::setPermissions(applications(QStringLiteral("notes.txt")), QFile::ReadOwner | QFile::WriteOwner);
    write(QStringLiteral("data.desktop"), "[Desktop Entry]\nType=Application\nName=Not Runnable\nExec=" +
                                              applications(QStringLiteral("notes.txt")).toUtf8() + "\n");
    // No Exec and no TryExec: read still returns an entry, with no executable, and it is listed as
    // Delta Service.
    write(QStringLiteral("activatable.desktop"),
          "[Desktop Entry]\nType=Application\nName=Delta Service\nDBusActivatable=true\n");
    // NoDisplay and Hidden entries are absent from the expected listing.
    write(QStringLiteral("helper.desktop"),
          "[Desktop Entry]\nType=Application\nName=Hidden Helper\nNoDisplay=true\nExec=cat\n");
    write(QStringLiteral("removed.desktop"),
          "[Desktop Entry]\nType=Application\nName=Removed\nHidden=true\nExec=cat\n");
    // Type=Link is refused by read and by launch.
    write(QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Website\nURL=file:///\n");
    // A TryExec pointing at a missing file makes read refuse the entry.
    write(QStringLiteral("uninstalled.desktop"),
          "[Desktop Entry]\nType=Application\nName=Gone\nTryExec=/nonexistent/gone\nExec=/nonexistent/gone\n");
  }
  static void TearDownTestSuite() {
    // Deleting the folders also removes entries that tests add later, such as marker.desktop.
    dataHome_.reset();
    systemData_.reset();
  }

  // Creates missing parent folders so relative names with a subfolder work; an ASSERT failure here
  // returns only from this helper, not from the calling test. The file is closed when it goes out
  // of scope, before anything reads it.
  static void write(const QString& relative, const QByteArray& content) {
    const QString path = applications(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  static QString applications(const QString& relative) {
    // Maps a name relative to the user applications folder under XDG_DATA_HOME to its full path.
    return dataHome_->filePath(QStringLiteral("applications/") + relative);
  }

  // Google Test builds the fixture anew for each test, so every test gets its own catalog over the
  // same shared folders.
  DesktopApplicationCatalog catalog_;
  // Shared by every test, alive from SetUpTestSuite to TearDownTestSuite.
  static inline std::unique_ptr<QTemporaryDir> dataHome_;
  static inline std::unique_ptr<QTemporaryDir> systemData_;
};

TEST_F(CatalogTest, ReadsAnApplicationEntry) {
  const auto editor = catalog_.read(applications(QStringLiteral("editor.desktop")));
  ASSERT_TRUE(editor);
  // The path is kept as given, while the identifier is the name relative to the applications
  // folder.
  EXPECT_EQ(editor->path, applications(QStringLiteral("editor.desktop")));
  EXPECT_EQ(editor->identifier, QStringLiteral("editor.desktop"));
  EXPECT_EQ(editor->name, QStringLiteral("Alpha Editor"));
  EXPECT_EQ(editor->iconName, QStringLiteral("accessories-text-editor"));
  // Exec's program, found on PATH; its field codes and arguments do not matter.
  EXPECT_EQ(editor->executable, QStandardPaths::findExecutable(QStringLiteral("sh")));
}

TEST_F(CatalogTest, TakesTheExecutableFromTryExecFirst) {
  const auto tool = catalog_.read(applications(QStringLiteral("tool.desktop")));
  ASSERT_TRUE(tool);
  // TryExec's program true, resolved on PATH, is taken over Exec's sleep.
  EXPECT_EQ(tool->executable, QStandardPaths::findExecutable(QStringLiteral("true")));
  // A missing Icon key gives an empty string.
  EXPECT_EQ(tool->iconName, QString());
}

TEST_F(CatalogTest, HasNoExecutableWithoutAProgramToRun) {
  const auto activatable = catalog_.read(applications(QStringLiteral("activatable.desktop")));
  ASSERT_TRUE(activatable);
  // The entry exists, but its executable is empty.
  EXPECT_FALSE(activatable->executable);
}

TEST_F(CatalogTest, IdentifiesByTheDesktopFileId) {
  const auto viewer = catalog_.read(applications(QStringLiteral("kde/viewer.desktop")));
  ASSERT_TRUE(viewer);
  // kde/viewer.desktop becomes kde-viewer.desktop.
  EXPECT_EQ(viewer->identifier, QStringLiteral("kde-viewer.desktop"));

  // Outside the applications folders, the file name is the ID.
  const QTemporaryDir elsewhere;
  const QString copy = elsewhere.filePath(QStringLiteral("portable.desktop"));
  // The copy of tool.desktop lies outside every XDG data folder.
  ASSERT_TRUE(QFile::copy(applications(QStringLiteral("tool.desktop")), copy));
  const auto portable = catalog_.read(copy);
  ASSERT_TRUE(portable);
  EXPECT_EQ(portable->identifier, QStringLiteral("portable.desktop"));
}

TEST_F(CatalogTest, RefusesWhatIsNotARunnableApplication) {
  // In order: a Link entry, a missing TryExec, an Exec that is not executable, a file that does
  // not exist, and a directory.
  EXPECT_FALSE(catalog_.read(applications(QStringLiteral("link.desktop"))));
  EXPECT_FALSE(catalog_.read(applications(QStringLiteral("uninstalled.desktop"))));
  EXPECT_FALSE(catalog_.read(applications(QStringLiteral("data.desktop"))));  // Exec is no program
  EXPECT_FALSE(catalog_.read(applications(QStringLiteral("nothing-here.desktop"))));
  EXPECT_FALSE(catalog_.read(dataHome_->path()));
}

TEST_F(CatalogTest, LocalizesTheNameForTheLanguage) {
  // LANGUAGE is put back before any assertion, so a failing ASSERT cannot leave it set for later
  // tests.
  const QByteArray saved = qgetenv("LANGUAGE");
  qputenv("LANGUAGE", "ja");
  const auto japanese = catalog_.read(applications(QStringLiteral("editor.desktop")));
  // There is no Name[ko], so the plain Name is used.
  qputenv("LANGUAGE", "ko");
  const auto korean = catalog_.read(applications(QStringLiteral("editor.desktop")));
  qputenv("LANGUAGE", saved);
  ASSERT_TRUE(japanese && korean);
  EXPECT_EQ(japanese->name, QStringLiteral("アルファ エディタ"));
  EXPECT_EQ(korean->name, QStringLiteral("Alpha Editor"));
}

TEST_F(CatalogTest, ListsTheShownApplicationsByName) {
  QStringList names;
  QStringList identifiers;
  // waitFor runs the event loop until the installed() task finishes.
  for (const ApplicationEntry& entry : QCoro::waitFor(catalog_.installed())) {
    names.append(entry.name);
    identifiers.append(entry.identifier);
  }
  // Sorted by name, not by file; helper, removed, link, uninstalled and data are left out. The
  // list holds only while this runs before the launch test, whose marker.desktop stays in the
  // folder.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha Editor"), QStringLiteral("Beta Tool"),
                                QStringLiteral("Delta Service"), QStringLiteral("Gamma Viewer")}));
  // Identifiers follow the same order as the names, so entry and ID stay paired.
  EXPECT_EQ(identifiers, (QStringList{QStringLiteral("editor.desktop"), QStringLiteral("tool.desktop"),
                                      QStringLiteral("activatable.desktop"), QStringLiteral("kde-viewer.desktop")}));
}

TEST_F(CatalogTest, LaunchesThroughGioWhichMarksTheProcess) {
  const QTemporaryDir scratch;
  const QString marker = scratch.filePath(QStringLiteral("launched"));
  // The command writes GIO_LAUNCHED_DESKTOP_FILE, which GIO sets to the launched entry's path, to
  // a .tmp file and renames it, so the marker never appears half written.
  write(QStringLiteral("marker.desktop"),
        "[Desktop Entry]\nType=Application\nName=Marker\nExec=sh -c 'printf %s "
        "\"$GIO_LAUNCHED_DESKTOP_FILE\" > " +
            marker.toUtf8() + ".tmp && mv " + marker.toUtf8() + ".tmp " + marker.toUtf8() + "'\n");
  // launch does not wait for the command's work, so the marker is awaited separately for up to 20
  // seconds.
  EXPECT_TRUE(QCoro::waitFor(catalog_.launch(applications(QStringLiteral("marker.desktop")))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000));
  QFile launched(marker);
  ASSERT_TRUE(launched.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(launched.readAll()), applications(QStringLiteral("marker.desktop")));

  // A missing file and a Link entry both make launch yield false.
  EXPECT_FALSE(QCoro::waitFor(catalog_.launch(applications(QStringLiteral("nothing-here.desktop")))));
  EXPECT_FALSE(QCoro::waitFor(catalog_.launch(applications(QStringLiteral("link.desktop")))));
}

// Runs work on a thread of its own. Work stuck opening the FIFO for reading is let go by
// opening it for writing once the deadline passed, so a failing test still ends.
template <class Work>
bool finishesPromptly(const QString& fifo, Work work) {
  // The packaged task makes the future ready once the work returns, on the thread started below.
  std::packaged_task<void()> task(std::move(work));
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  const bool prompt = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!prompt) {
    // A reader blocked opening the FIFO returns as soon as a writer opens it. With O_NONBLOCK this
    // open fails at once when no reader is waiting, so it never blocks here.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  // Always joined: only a wait on this FIFO is released, so work blocked elsewhere keeps join
  // waiting.
  thread.join();
  return prompt;
}

TEST_F(CatalogTest, NeverWaitsOnAnEntryThatIsNotARegularFile) {
  const QString fifo = applications(QStringLiteral("fifo.desktop"));
  // The FIFO has no writer, so any plain open for reading would block.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString linkToFifo = applications(QStringLiteral("linked-fifo.desktop"));
  // A symbolic link to the FIFO, so checks must apply to the target and not to the link.
  ASSERT_TRUE(QFile::link(fifo, linkToFifo));
  const QString device = applications(QStringLiteral("device.desktop"));
  // /dev/zero never ends, so reading it whole would not finish.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
  // Valid, but far larger than any entry.
  write(QStringLiteral("huge.desktop"),
        "[Desktop Entry]\nType=Application\nName=Huge\nExec=cat\nComment=" + QByteArray(2 << 20, 'x') + "\n");
  const QString huge = applications(QStringLiteral("huge.desktop"));

  for (const QString& path : {fifo, linkToFifo, device, huge}) {
    SCOPED_TRACE(path.toStdString());
    std::optional<ApplicationEntry> entry;
    // Starts true, so the expectation passes only if launch really yields false.
    bool launched = true;
    // The FIFO is always the one passed, since it is what a stuck open waits on.
    EXPECT_TRUE(finishesPromptly(fifo, [&] {
      entry = catalog_.read(path);
      launched = QCoro::waitFor(catalog_.launch(path));
    }));
    EXPECT_FALSE(entry);
    EXPECT_FALSE(launched);
  }
  QStringList names;
  EXPECT_TRUE(finishesPromptly(fifo, [&] {
    // The listing walks the same folder, so it must also pass over the FIFO, the device and the
    // huge file; finding Alpha Editor shows the walk went on past them.
    for (const ApplicationEntry& entry : installedApplications({dataHome_->filePath(QStringLiteral("applications"))})) {
      names.append(entry.name);
    }
  }));
  EXPECT_TRUE(names.contains(QStringLiteral("Alpha Editor")));
  EXPECT_FALSE(names.contains(QStringLiteral("Huge")));
  // Removed so these entries do not outlive the test in the shared folder.
  for (const QString& path : {fifo, linkToFifo, device, huge}) QFile::remove(path);
}

// Folders are given highest precedence first. masked.desktop's Hidden=true copy in the user folder
// hides the system copy too, so neither is listed; the user's override.desktop replaces the system
// one; OnlyShowIn naming an unknown desktop drops elsewhere.desktop.
TEST(InstalledApplicationsTest, ListsEachIdOnceFromTheFolderOfHighestPrecedence) {
  const QTemporaryDir user;
  const QTemporaryDir system;
  const auto write = [](const QTemporaryDir& folder, const QString& relative, const QByteArray& body) {
    const QString path = folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each body only adds Name and extra keys to a runnable application header.
    file.write("[Desktop Entry]\nType=Application\nExec=cat\n" + body);
  };
  write(user, QStringLiteral("masked.desktop"), "Name=Masked\nHidden=true\n");
  write(user, QStringLiteral("override.desktop"), "Name=User Copy\n");
  write(system, QStringLiteral("masked.desktop"), "Name=Masked System\n");
  write(system, QStringLiteral("override.desktop"), "Name=System Copy\n");
  write(system, QStringLiteral("system.desktop"), "Name=System Only\n");
  write(system, QStringLiteral("vendor/tool.desktop"), "Name=Vendor Tool\n");
  write(system, QStringLiteral("elsewhere.desktop"), "Name=Elsewhere\nOnlyShowIn=NoSuchDesktop;\n");
  // A link back up is not walked into, so the walk ends.
  ASSERT_TRUE(QFile::link(system.path(), system.filePath(QStringLiteral("vendor/loop"))));

  QStringList names;
  QStringList identifiers;
  for (const ApplicationEntry& entry : installedApplications({user.path(), system.path()})) {
    names.append(entry.name);
    identifiers.append(entry.identifier);
  }
  // Sorted by name, giving System Only, User Copy, Vendor Tool; vendor/tool.desktop is identified
  // as vendor-tool.desktop.
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("System Only"), QStringLiteral("User Copy"), QStringLiteral("Vendor Tool")}));
  EXPECT_EQ(identifiers, (QStringList{QStringLiteral("system.desktop"), QStringLiteral("override.desktop"),
                                      QStringLiteral("vendor-tool.desktop")}));
}

TEST(SessionComponentsTest, KnowsTheDesktopsOwnParts) {
  DesktopApplicationCatalog catalog;
  EXPECT_EQ(catalog.ownIdentifier(), QStringLiteral("org.tessary.Tessary.desktop"));
  const char* components[] = {"org.gnome.Shell.desktop",
                              "org.gnome.Shell.Extensions.desktop",
                              "gnome-shell-wayland.desktop",
                              "org.gnome.SettingsDaemon.Power.desktop",
                              "gnome-session-properties.desktop",
                              "org.gnome.Settings.desktop",
                              "gnome-control-center.desktop",
                              "org.kde.plasmashell.desktop",
                              "org.kde.kwin_x11.desktop",
                              "kwin_wayland.desktop",
                              "org.kde.ksmserver.desktop",
                              "org.kde.kscreenlocker_greet.desktop",
                              "systemsettings.desktop",
                              "kcm_bluetooth.desktop",
                              "xfce4-session-logout.desktop",
                              "xfwm4-settings.desktop",
                              "xfce4-panel.desktop",
                              "xfce4-settings-manager.desktop",
                              "light-locker.desktop",
                              "xscreensaver.desktop"};
  for (const char* id : components) EXPECT_TRUE(catalog.isSessionComponent(QString::fromLatin1(id))) << id;
  // Near misses such as org.gnome.Settings2 and systemsettings-extra must not match, so a shared
  // prefix with a component ID is not enough.
  const char* applications[] = {"org.gnome.Nautilus.desktop",
                                "firefox-esr.desktop",
                                "org.kde.konsole.desktop",
                                "org.kde.kdenlive.desktop",
                                "xfce4-terminal.desktop",
                                "org.gnome.Settings2.desktop",
                                "kwrite.desktop",
                                "systemsettings-extra.desktop"};
  for (const char* id : applications) EXPECT_FALSE(catalog.isSessionComponent(QString::fromLatin1(id))) << id;
}

}  // namespace
}  // namespace corvina
