// tessary-screenshots: renders the main window with sample data into a PNG, so that layouts can
// be looked at in every language and appearance. A development tool, run by
// scripts/screenshots.sh on a desktop of its own; it is not installed.
//
//   tessary-screenshots LANGUAGE light|dark SCENE OUTPUT.png [minimum]
//   tessary-screenshots --list      the scenes, one a line
// "minimum" renders the window at its smallest size. The scenes are the table in Scenes.cpp.
#include "AppScenes.h"
#include "app/CorvinaApp.h"
#include "SampleDiskImageTool.h"
#include "Scene.h"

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
#include <string_view>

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

// Sample settings: a few vaults and restricted applications, or none for a first start. The
// first vault's image exists (locked), the second is listed as attached by the sample tool
// (unlocked), the third has none (missing).
void writeSampleSettings(const std::filesystem::path& settings, const QString& language,
                         const QList<RestrictedApp>& apps, bool sampleData) {
  Preferences preferences;
  preferences.language = language;
  if (sampleData) {
    for (const char* name : {"Family Photos", "Tax Returns 2024", "Research Notes"}) {
      preferences.vaults.push_back(lockcore::Vault::make(
          name, (settings.parent_path() / (std::string(".Tessary-") + name + ".sparsebundle")).string(),
          lockcore::PasswordKind::alphanumeric));
    }
    std::filesystem::create_directory(preferences.vaults.front().path);
    preferences.apps = apps;
  }
  lockcore::createPrivateDirectories(settings.parent_path());
  lockcore::writeFileAtomically(settings, lockcore::encodeJson(toJson(preferences)));
}

void printUsage() {
  std::fputs(
      "usage: tessary-screenshots LANGUAGE light|dark SCENE OUTPUT.png [minimum]\n"
      "       tessary-screenshots --list\n",
      stderr);
}

// The window and any sheet, menu or panel that reaches beyond it.
QPixmap captureWindow(const QWidget& window) {
  QRect frame = window.frameGeometry();
  for (const QWidget* shown : QApplication::topLevelWidgets()) {
    if (shown->isVisible()) frame |= shown->frameGeometry();
  }
  frame &= window.screen()->geometry();
  return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const screenshots::Scene& scene : screenshots::allScenes()) std::puts(qPrintable(scene.name));
    return 0;
  }
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  const bool minimum = arguments.size() == 6 && arguments[5] == QLatin1String("minimum");
  const screenshots::Scene* scene = arguments.size() >= 5 ? screenshots::findScene(arguments[3]) : nullptr;
  if (!scene || (arguments.size() != 5 && !minimum)) {
    printUsage();
    return 2;
  }
  const QString& language = arguments[1];
  const bool dark = arguments[2] == QLatin1String("dark");
  const QString& output = arguments[4];

  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // A desktop's icon theme, to see the symbols as its users do; otherwise none, as on a bare desktop.
  if (const QString theme = qEnvironmentVariable("TESSARY_ICON_THEME"); !theme.isEmpty()) QIcon::setThemeName(theme);
  if (dark) QApplication::setPalette(darkPalette());

  QTemporaryDir storage;
  const std::filesystem::path settings = std::filesystem::path(storage.path().toStdString()) / "settings.json";
  const QList<RestrictedApp> apps = screenshots::installSampleApplications();
  writeSampleSettings(settings, language, apps, scene->setup.sampleData);
  if (scene->setup.appPassword) {
    lockcore::AppPasswordStore(settings.parent_path() / "app-password.json")
        .set(lockcore::CurrentPassword(""), lockcore::NewPassword("2468"), lockcore::PasswordKind::digits);
  }

  PlatformServices services = makeLinuxPlatformServices();
  services.runner = std::make_shared<SampleDiskImageTool>(
      (settings.parent_path() / ".Tessary-Tax Returns 2024.sparsebundle").string(),
      QDir::home()
          .filePath(scene->setup.folderTaken ? QStringLiteral("Vaults/Tax Returns 2024 2")
                                             : QStringLiteral("Vaults/Tax Returns 2024"))
          .toStdString(),
      scene->setup.slowTool);
  CorvinaApp app(std::move(services), settings);
  app.start();
  app.window().move(40, 20);
  if (minimum) app.window().resize(app.window().minimumSize());
  screenshots::SceneStage stage{.model = app.model(), .view = *app.window().contentView(), .apps = apps};
  scene->present(stage);

  // Once the first attachment refresh is in and the window has settled, capture the screen
  // where the window and anything over it are.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool working = scene->waitsUntilIdle && app.model().busy();
    if (!app.model().attachments() || working || !stage.ready || app.model().checkingSecurity()) return;
    poll.stop();
    if (scene->settled) scene->settled(stage);
    QTimer::singleShot(600, [&] { QApplication::exit(captureWindow(app.window()).save(output) ? 0 : 1); });
  });
  poll.start(100);
  return QApplication::exec();
}
