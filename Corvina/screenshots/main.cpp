// tessary-screenshots: renders the main window with sample data into a PNG, so that layouts can
// be looked at in every language and appearance. A development tool, run by
// scripts/screenshots.sh on a desktop of its own; it is not installed.
//
//   tessary-screenshots LANGUAGE light|dark SCENE OUTPUT.png
//   SCENE: overview|vaults|lock|consent|alert|apps|chooser|settings|settings-locking|settings-security|
//          vault-form|unlock-form|editor-vault|editor-app
#include "AppScenes.h"
#include "app/CorvinaApp.h"
#include "SampleDiskImageTool.h"
#include "VaultScenes.h"

#include "platform/linux/LinuxPlatform.h"
#include "views/ContentView.h"

#include "LockCore/AppPasswordStore.h"
#include "LockCore/AtomicFile.h"
#include "LockCore/Json.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

using namespace corvina;

QPalette darkPalette() {
  QPalette palette;
  const QColor window(45, 45, 45);
  const QColor base(30, 30, 30);
  const QColor text(232, 232, 232);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(60, 60, 60));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Highlight, QColor(64, 128, 200));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Light, QColor(75, 75, 75));
  palette.setColor(QPalette::Midlight, QColor(62, 62, 62));
  palette.setColor(QPalette::Mid, QColor(40, 40, 40));
  palette.setColor(QPalette::Dark, QColor(25, 25, 25));
  palette.setColor(QPalette::Shadow, Qt::black);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
  }
  return palette;
}

// Sample settings: a few vaults and restricted applications. The first vault's image exists
// (locked), the second is listed as attached by the sample tool (unlocked), the third has none
// (missing).
void writeSampleSettings(const std::filesystem::path& settings, const QString& language,
                         const QList<RestrictedApp>& apps) {
  Preferences preferences;
  preferences.language = language;
  for (const char* name : {"Family Photos", "Tax Returns 2024", "Research Notes"}) {
    preferences.vaults.push_back(lockcore::Vault::make(
        name, (settings.parent_path() / (std::string(".Tessary-") + name + ".sparsebundle")).string(),
        lockcore::PasswordKind::alphanumeric));
  }
  std::filesystem::create_directory(preferences.vaults.front().path);
  preferences.apps = apps;
  lockcore::createPrivateDirectories(settings.parent_path());
  lockcore::writeFileAtomically(settings, lockcore::encodeJson(toJson(preferences)));
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 5) {
    std::fputs(
        "usage: tessary-screenshots LANGUAGE light|dark SCENE OUTPUT.png\n"
        "  SCENE: overview|vaults|lock|consent|alert|apps|chooser|settings|settings-locking|settings-security|\n"
        "         vault-form|unlock-form|editor-vault|editor-app\n",
        stderr);
    return 2;
  }
  const QString language = arguments[1];
  const bool dark = arguments[2] == QLatin1String("dark");
  const QString scene = arguments[3];
  const QString output = arguments[4];

  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // A desktop's icon theme, to see the symbols as its users do; otherwise none, as on a bare desktop.
  if (const QString theme = qEnvironmentVariable("TESSARY_ICON_THEME"); !theme.isEmpty()) QIcon::setThemeName(theme);
  if (dark) QApplication::setPalette(darkPalette());

  QTemporaryDir storage;
  const std::filesystem::path settings = std::filesystem::path(storage.path().toStdString()) / "settings.json";
  const QList<RestrictedApp> apps = screenshots::installSampleApplications();
  writeSampleSettings(settings, language, apps);
  // The apps page shows use sessions, which need the app password.
  const bool playsApps = scene == QLatin1String("apps");
  if (scene == QLatin1String("lock") || playsApps) {
    lockcore::AppPasswordStore(settings.parent_path() / "app-password.json")
        .set(lockcore::CurrentPassword(""), lockcore::NewPassword("2468"), lockcore::PasswordKind::digits);
  }

  PlatformServices services = makeLinuxPlatformServices();
  services.runner = std::make_shared<SampleDiskImageTool>(
      (settings.parent_path() / ".Tessary-Tax Returns 2024.sparsebundle").string(),
      QDir::home().filePath(QStringLiteral("Vaults/Tax Returns 2024")).toStdString());
  CorvinaApp app(std::move(services), settings);
  app.start();
  app.window().move(40, 20);
  ContentView& view = *app.window().contentView();
  if (scene == QLatin1String("vaults")) view.select(Page::vaults);
  if (scene == QLatin1String("consent")) view.offerApp(app.model().preferences().apps.front());
  if (scene == QLatin1String("chooser")) screenshots::showChooser(view);
  bool played = !playsApps;
  if (playsApps) {
    view.select(Page::apps);
    QCoro::connect(screenshots::playApplications(app.model(), apps, QStringLiteral("2468")), &app,
                   [&played] { played = true; });
  }
  // The settings page in three parts, the later two scrolled, so that every section is seen.
  if (scene == QLatin1String("settings")) view.select(Page::settings);
  const std::map<QString, lockcore::TextKey> settingsScenes{
      {QStringLiteral("settings-locking"), lockcore::TextKey::language},
      {QStringLiteral("settings-security"), lockcore::TextKey::security}};
  const auto settingsScene = settingsScenes.find(scene);
  // The security rows with this computer's verdicts.
  if (scene == QLatin1String("settings-security")) app.model().inspectSecurity();
  if (isVaultSheetScene(scene)) presentVaultSheet(scene, view, app.model());

  // Once the first attachment refresh is in and the window has settled, capture the screen
  // where the window and any sheet over it are.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!app.model().attachments() || app.model().busy() || !played || app.model().checkingSecurity()) return;
    poll.stop();
    if (settingsScene != settingsScenes.end()) screenshots::scrollToSection(view, settingsScene->second);
    QTimer::singleShot(600, [&] {
      // The window, and any sheet that reaches beyond it.
      QRect frame = app.window().frameGeometry();
      for (const QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown->isVisible()) frame |= shown->frameGeometry();
      }
      frame &= app.window().screen()->geometry();
      const QPixmap shot = app.window().screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      QApplication::exit(shot.save(output) ? 0 : 1);
    });
  });
  poll.start(100);
  return QApplication::exec();
}
