#pragma once

#include "model/RestrictedApp.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace corvina {

class AppModel;
class ContentView;

namespace screenshots {

// What a scene needs before the window opens.
struct SceneSetup {
  // Vaults and restricted applications; without them, the first start.
  bool sampleData = true;
  // An app password is set, so the window opens locked.
  bool appPassword = false;
  // The disk-image tool takes seconds over anything but its listing, so work stays in progress.
  bool slowTool = false;
  // A plain folder had the unlocked vault's name, so it mounted at "NAME 2".
  bool folderTaken = false;
};

// The window a scene works on.
struct SceneStage {
  AppModel& model;
  ContentView& view;
  QList<RestrictedApp> apps;
  // False while the scene is still playing itself out; the capture waits for it.
  bool ready = true;
};

// One state of the window to render. To add one, add a row to the table in Scenes.cpp.
struct Scene {
  QString name;
  SceneSetup setup;
  // Brings the window into the state, as soon as it is shown.
  std::function<void(SceneStage&)> present;
  // Once the window has settled (first attachment refresh in), just before the capture.
  std::function<void(SceneStage&)> settled = {};
  // Captured only once no vault operation runs; the busy scene is captured during one.
  bool waitsUntilIdle = true;
};

// Every scene, in the order they are rendered.
const std::vector<Scene>& allScenes();
const Scene* findScene(const QString& name);

}  // namespace screenshots
}  // namespace corvina
