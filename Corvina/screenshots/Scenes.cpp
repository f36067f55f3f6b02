/*
 * Holds the table of scenes, built once, and looks scenes up by name. Each row pairs a SceneSetup
 * with a present callback that runs once the window is shown, and may add a settled callback that
 * runs just before the capture. The rows reuse helpers from AppScenes, StateScenes and
 * VaultScenes. The table's order is the order --list prints.
 */
#include "AppScenes.h"
#include "Scene.h"
#include "StateScenes.h"
#include "VaultScenes.h"

#include "views/ContentView.h"
#include "views/SettingsPage.h"

#include "model/AppModel.h"

#include "LockCore/TextKey.h"

#include <qcoro/qcorotask.h>

namespace corvina::screenshots {
namespace {

using lockcore::TextKey;

void showPage(SceneStage& stage, Page page) { stage.view.select(page); }

// The name must point at storage that lasts, as a literal does; it must also be one of the four
// vault sheet names, because presentVaultSheet opens the app password editor for any other.
Scene vaultSheet(const char* name) {
  return {.name = QLatin1String(name), .setup = {}, .present = [scene = QLatin1String(name)](SceneStage& stage) {
            presentVaultSheet(scene, stage.view, stage.model);
          }};
}

// The settings page scrolled so that the section is at the top.
Scene settingsSection(const char* name, TextKey title) {
  // Presenting only selects the page. The scroll waits for settled so the section's position is
  // measured on the finished layout.
  return {.name = QLatin1String(name),
          .setup = {},
          .present = [](SceneStage& stage) { showPage(stage, Page::settings); },
          .settled = [title](SceneStage& stage) { scrollToSection(stage.view, title); }};
}

std::vector<Scene> makeScenes() {
  // Designated initializers leave every unnamed field at its default: this only drops the sample
  // data.
  const SceneSetup firstStart{.sampleData = false};
  // Sample data stays, and an app password is stored, so the window opens locked.
  const SceneSetup locked{.appPassword = true};
  // Names must differ, because findScene returns only the first row that matches.
  return {
      {.name = QStringLiteral("overview"), .setup = {}, .present = [](SceneStage&) {}},
      {.name = QStringLiteral("vaults"), .setup = {}, .present = [](SceneStage& s) { showPage(s, Page::vaults); }},
      {.name = QStringLiteral("vaults-folder-taken"),
       .setup = {.folderTaken = true},
       .present = [](SceneStage& s) { showPage(s, Page::vaults); }},
      {.name = QStringLiteral("lock"), .setup = locked, .present = [](SceneStage&) {}},
      {.name = QStringLiteral("lock-error"), .setup = locked, .present = wrongAppPassword},
      {.name = QStringLiteral("consent"),
       .setup = {},
       .present = [](SceneStage& s) { s.view.offerApp(s.model.preferences().apps.front()); }},
      {.name = QStringLiteral("alert"),
       .setup = {},
       .present = [](SceneStage& s) { s.model.setAlert(TextKey::operationFailed); }},
      {.name = QStringLiteral("alert-shared-folder"),
       .setup = {},
       .present = [](SceneStage& s) { s.model.setAlert(TextKey::createSharedFolder); }},
      {.name = QStringLiteral("alert-holders"),
       .setup = {},
       .present =
           [](SceneStage& s) {
             s.model.setLockFailure({{QStringLiteral("テキストエディター"), 4211},
                                     {QStringLiteral("bash"), 3907},
                                     {QStringLiteral("Terminal"), 3876},
                                     {QStringLiteral("python3"), 5120},
                                     {QStringLiteral("less"), 5133}});
           }},
      {.name = QStringLiteral("alert-no-file-manager"),
       .setup = {},
       .present = [](SceneStage& s) { s.model.setOpenFailure(QStringLiteral("/home/ana/Vaults/日記 2")); }},
      // A lock for an absence failed: the alert over the lock screen and its password prompt.
      {.name = QStringLiteral("alert-locked"),
       .setup = locked,
       .present =
           [](SceneStage& s) {
             s.model.setLockFailure({{QStringLiteral("テキストエディター"), 4211}, {QStringLiteral("bash"), 3907}});
           }},
      {.name = QStringLiteral("confirm-remove"),
       .setup = {},
       .present = [](SceneStage& s) { s.view.confirmRemoval(s.model.preferences().vaults.front()); }},
      {.name = QStringLiteral("confirm-delete"),
       .setup = {},
       .present = [](SceneStage& s) { s.view.confirmDeletion(s.model.preferences().vaults.front()); }},
      {.name = QStringLiteral("row-menu"), .setup = {}, .present = [](SceneStage&) {}, .settled = openRowMenu},
      {.name = QStringLiteral("search-empty"), .setup = {}, .present = searchWithoutResults},
      {.name = QStringLiteral("empty-overview"), .setup = firstStart, .present = [](SceneStage&) {}},
      {.name = QStringLiteral("empty-vaults"),
       .setup = firstStart,
       .present = [](SceneStage& s) { showPage(s, Page::vaults); }},
      {.name = QStringLiteral("empty-apps"),
       .setup = firstStart,
       .present = [](SceneStage& s) { showPage(s, Page::apps); }},
      {.name = QStringLiteral("apps"),
       .setup = locked,
       .present =
           [](SceneStage& s) {
             // The apps scene is locked, so the window opens with the app password sheet, which
             // playApplications answers first.
             showPage(s, Page::apps);
             // Cleared before the coroutine starts, so the capture's poll cannot fire before the
             // states are reached.
             s.ready = false;
             // "2468" is the password main stores for locked scenes. The view is the connection's
             // context, and the lambda holds the stage by reference, so the stage must outlive the
             // coroutine, as it does in main.
             QCoro::connect(playApplications(s.model, s.apps, QStringLiteral("2468")), &s.view,
                            [&s] { s.ready = true; });
           }},
      {.name = QStringLiteral("chooser"), .setup = {}, .present = [](SceneStage& s) { showChooser(s.view); }},
      {.name = QStringLiteral("settings"), .setup = {}, .present = [](SceneStage& s) { showPage(s, Page::settings); }},
      settingsSection("settings-locking", TextKey::language),
      {.name = QStringLiteral("settings-security"),
       .setup = {},
       .present =
           [](SceneStage& s) {
             // The capture also waits while the model is checking security, so the verdicts are in
             // before the scroll and the capture.
             showPage(s, Page::settings);
             // The security rows with this computer's verdicts.
             s.model.inspectSecurity();
           },
       .settled = [](SceneStage& s) { scrollToSection(s.view, TextKey::security); }},
      vaultSheet("vault-form"),
      vaultSheet("unlock-form"),
      vaultSheet("editor-vault"),
      vaultSheet("editor-app"),
      {.name = QStringLiteral("editor-error"), .setup = {}, .present = passwordChangeRefused},
      {.name = QStringLiteral("password-changed"),
       .setup = {},
       .present =
           [](SceneStage& s) {
             showPage(s, Page::settings);
             // The settings page is assumed to be a SettingsPage, without a check.
             static_cast<SettingsPage*>(s.view.page(Page::settings))->showPasswordChanged();
           }},
      {.name = QStringLiteral("busy"),
       .setup = {.slowTool = true},
       .present = unlockInProgress,
       .waitsUntilIdle = false},
      {.name = QStringLiteral("location-panel"), .setup = {}, .present = locationPanel},
  };
}

}  // namespace

// A function-local static, built on the first call, so the references and pointers handed out stay
// valid for the rest of the program.
const std::vector<Scene>& allScenes() {
  static const std::vector<Scene> scenes = makeScenes();
  return scenes;
}

// Linear search by exact name; nullptr when no scene has it, which main treats as bad usage.
const Scene* findScene(const QString& name) {
  for (const Scene& scene : allScenes()) {
    if (scene.name == name) return &scene;
  }
  return nullptr;
}

}  // namespace corvina::screenshots
