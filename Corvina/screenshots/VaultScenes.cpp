/*
 * Opens a vault sheet over the vaults page for the first vault, with fields half filled in as the
 * scene needs. isVaultSheetScene lists the four names that presentVaultSheet tells apart.
 */
#include "VaultScenes.h"

#include "StateScenes.h"

#include "views/ContentView.h"
#include "views/Sheet.h"
#include "views/VaultForm.h"

#include "model/AppModel.h"

#include <QDir>
#include <QLineEdit>

namespace corvina {

using screenshots::fill;
// Exact, case-sensitive matches only.
bool isVaultSheetScene(const QString& scene) {
  return scene == QLatin1String("vault-form") || scene == QLatin1String("unlock-form") ||
         scene == QLatin1String("editor-vault") || scene == QLatin1String("editor-app");
}

void presentVaultSheet(const QString& scene, ContentView& view, const AppModel& model) {
  view.select(Page::vaults);
  // Needs at least one vault, so these scenes run only with sample data.
  const lockcore::Vault& vault = model.preferences().vaults.front();
  if (scene == QLatin1String("vault-form")) {
    view.showCreate();
    auto* form = view.window()->findChild<VaultForm*>();
    fill(*form, "nameField", QStringLiteral("Travel Documents"));
    form->setLocation(QDir::home().filePath(QStringLiteral("Documents")));
    // A confirmation still being typed: the mismatch line shows.
    fill(*form, "passwordField", QStringLiteral("summer2024"));
    fill(*form, "confirmationField", QStringLiteral("summer"));
  } else if (scene == QLatin1String("unlock-form")) {
    view.showUnlock(vault);
  } else if (scene == QLatin1String("editor-vault")) {
    view.editPassword(PasswordTarget::vault(vault));
    // A symbol the vault's kind refuses: the rule line turns orange.
    auto* editor = view.window()->findChild<Sheet*>();
    fill(*editor, "currentPasswordField", QStringLiteral("summer2024"));
    fill(*editor, "passwordField", QStringLiteral("winter#2025"));
  } else {
    view.editPassword(PasswordTarget::application());
  }
}

}  // namespace corvina
