// The desktop's security settings: which panel is chosen for which desktop, from real programs on
// PATH and real desktop files in a private XDG data folder, and the panel started for real.
#include "platform/linux/DesktopSecuritySettings.h"
#include "TestApplication.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace corvina {
namespace {

// Each test gets a private folder with bin and data/applications. PATH points only at bin and
// XDG_DATA_DIRS only at data, so the settings see just the programs and desktop files the test
// installs.
class SecuritySettingsTest : public testing::Test {
protected:
  void SetUp() override {
    tessary::test::testApplication();
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("data/applications")));
    // The values are saved before they are overwritten, so that TearDown can put them back for
    // later tests.
    savedPath_ = qgetenv("PATH");
    savedDataDirs_ = qgetenv("XDG_DATA_DIRS");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    // With PATH holding only bin, the script below calls /bin/mv by its full path, since a bare mv
    // would not be found.
    qputenv("PATH", bin().toUtf8());
    qputenv("XDG_DATA_DIRS", (root_.path() + QStringLiteral("/data")).toUtf8());
    // The home folder is never created, so no desktop file outside data/applications is found.
    qputenv("XDG_DATA_HOME", (root_.path() + QStringLiteral("/home")).toUtf8());
  }

  void TearDown() override {
    qputenv("PATH", savedPath_);
    qputenv("XDG_DATA_DIRS", savedDataDirs_);
    qputenv("XDG_DATA_HOME", savedDataHome_);
  }

  QString bin() const { return root_.path() + QStringLiteral("/bin"); }
  QString argumentsFile() const { return root_.path() + QStringLiteral("/arguments"); }

  // A settings program that writes the arguments it was started with.
  void installProgram(const QString& name) const {
    // The arguments file appears only once it is complete, because echo writes to a .tmp file that
    // mv then renames. A started program given "firmware-security" leaves "firmware-security\n",
    // and the poll in the opening test cannot read a half-written file.
    QFile program(bin() + QLatin1Char('/') + name);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\necho \"$@\" > '" + argumentsFile().toUtf8() + ".tmp'\n/bin/mv '" +
                  argumentsFile().toUtf8() + ".tmp' '" + argumentsFile().toUtf8() + "'\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // This is a minimal desktop entry, and the tests vary only its file name in data/applications.
  void installPanel(const QString& desktopFile) const {
    QFile file(root_.path() + QStringLiteral("/data/applications/") + desktopFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Panel\nExec=true\n");
  }

  QTemporaryDir root_;
  QByteArray savedPath_;
  QByteArray savedDataDirs_;
  QByteArray savedDataHome_;
};

using Command = DesktopSecuritySettings::Command;

// GNOME and "ubuntu:GNOME" both pick the privacy panel, and KDE matches in either case. XFCE and
// the empty desktop get no command, and available() must agree in every row.
TEST_F(SecuritySettingsTest, ThePanelFollowsTheDesktopItsProgramAndItsDesktopFile) {
  installProgram(QStringLiteral("gnome-control-center"));
  installProgram(QStringLiteral("systemsettings"));
  installPanel(QStringLiteral("kcm_screenlocker.desktop"));
  installPanel(QStringLiteral("gnome-privacy-panel.desktop"));
  const QString gnome = bin() + QStringLiteral("/gnome-control-center");
  const QString kde = bin() + QStringLiteral("/systemsettings");

  const struct {
    const char* desktop;
    std::optional<Command> command;
  } cases[] = {
      {"GNOME", Command{gnome, {QStringLiteral("privacy")}}},
      {"ubuntu:GNOME", Command{gnome, {QStringLiteral("privacy")}}},
      {"KDE", Command{kde, {QStringLiteral("kcm_screenlocker")}}},
      {"kde", Command{kde, {QStringLiteral("kcm_screenlocker")}}},
      {"XFCE", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [desktop, command] : cases) {
    // Failures inside the loop are labelled with the desktop string of the failing row.
    SCOPED_TRACE(desktop);
    const DesktopSecuritySettings settings{QString::fromLatin1(desktop)};
    EXPECT_EQ(settings.command(), command);
    EXPECT_EQ(settings.available(), command.has_value());
  }

  // Device Security, where the desktop has it, comes first.
  installPanel(QStringLiteral("gnome-firmware-security-panel.desktop"));
  // The same GNOME desktop that gave "privacy" above now gives "firmware-security", once that
  // panel's desktop file exists.
  EXPECT_EQ(DesktopSecuritySettings(QStringLiteral("GNOME")).command(),
            (Command{gnome, {QStringLiteral("firmware-security")}}));
}

// Each half lacks one of the two things needed. GNOME has its panel but no gnome-control-center,
// and KDE has systemsettings but no kcm_screenlocker.desktop.
TEST_F(SecuritySettingsTest, NothingIsOfferedWithoutTheProgramOrThePanel) {
  installPanel(QStringLiteral("gnome-firmware-security-panel.desktop"));
  EXPECT_FALSE(DesktopSecuritySettings(QStringLiteral("GNOME")).available());

  installProgram(QStringLiteral("systemsettings"));
  EXPECT_FALSE(DesktopSecuritySettings(QStringLiteral("KDE")).available());
}

TEST_F(SecuritySettingsTest, OpeningStartsThePanelWithoutWaitingForIt) {
  installProgram(QStringLiteral("gnome-control-center"));
  installPanel(QStringLiteral("gnome-firmware-security-panel.desktop"));
  DesktopSecuritySettings settings(QStringLiteral("GNOME"));
  // open() returns at once, and the deadline loop below polls every 10 ms for up to 10 s until the
  // started script has written its arguments.
  settings.open();

  QDeadlineTimer deadline(10000);
  while (!QFile::exists(argumentsFile()) && !deadline.hasExpired()) QThread::msleep(10);
  QFile arguments(argumentsFile());
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  EXPECT_EQ(arguments.readAll(), "firmware-security\n");
}

}  // namespace
}  // namespace corvina
