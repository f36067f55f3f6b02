#pragma once

#include <QString>

namespace corvina {

class AppModel;
class ContentView;

// The scenes of the vault sheets: "vault-form", "unlock-form", "editor-vault" and "editor-app".
bool isVaultSheetScene(const QString& scene);

// Opens the scene's sheet over the vaults page, filled in as a person would have it half way,
// so that its optional lines show.
void presentVaultSheet(const QString& scene, ContentView& view, const AppModel& model);

}  // namespace corvina
