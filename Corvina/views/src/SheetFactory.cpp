/*
 * Returns the SheetFactory whose functions build the concrete sheet classes. Each function takes
 * the model, the subject of the sheet where there is one, and a parent, and returns the new sheet
 * as a Sheet pointer. Code that opens sheets through a SheetFactory value gets whatever sheets its
 * functions build.
 */
#include "views/SheetFactory.h"

#include "views/AppAuthenticationForm.h"
#include "views/AppConsentSheet.h"
#include "views/PasswordEditor.h"
#include "views/UnlockForm.h"
#include "views/VaultForm.h"

namespace corvina {

SheetFactory standardSheets() {
  // Designated initializers must name the fields in the order the struct declares them.
  return {
      .vaultForm = [](AppModel& model, QWidget* parent) -> Sheet* { return new VaultForm(model, parent); },
      .unlockForm = [](AppModel& model, const lockcore::Vault& vault, QWidget* parent) -> Sheet* {
        // Each sheet is created with a parent, which, when not null, owns and later deletes it.
        return new UnlockForm(model, vault, parent);
      },
      .passwordEditor = [](AppModel& model, const PasswordTarget& target, QWidget* parent) -> Sheet* {
        return new PasswordEditor(model, target, parent);
      },
      .consentSheet = [](AppModel& model, const RestrictedApp& candidate,
                         QWidget* parent) { return new AppConsentSheet(model, candidate, parent); },
      .authenticationForm = [](AppModel& model, const AuthenticationRequest& request,
                               QWidget* parent) { return new AppAuthenticationForm(model, request, parent); },
  };
}

}  // namespace corvina
