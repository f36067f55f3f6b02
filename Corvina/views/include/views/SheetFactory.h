#pragma once

#include "views/PasswordTarget.h"

#include "model/AuthenticationRequest.h"
#include "model/RestrictedApp.h"

#include "LockCore/Vault.h"

#include <functional>

class QWidget;

namespace corvina {

class AppAuthenticationForm;
class AppConsentSheet;
class AppModel;
class Sheet;

// Makes every sheet ContentView presents: the vault form, the unlock form, the password editor,
// the consent to restrict an application and the app-password request. ContentView presents
// what they return and deletes it once it has closed. A sheet that has no maker is not
// offered: its request is dropped at once.
struct SheetFactory {
  std::function<Sheet*(AppModel& model, QWidget* parent)> vaultForm;
  std::function<Sheet*(AppModel& model, const lockcore::Vault& vault, QWidget* parent)> unlockForm;
  std::function<Sheet*(AppModel& model, const PasswordTarget& target, QWidget* parent)> passwordEditor;
  std::function<AppConsentSheet*(AppModel& model, const RestrictedApp& candidate, QWidget* parent)> consentSheet;
  std::function<AppAuthenticationForm*(AppModel& model, const AuthenticationRequest& request, QWidget* parent)>
      authenticationForm;
};

// The sheets of the program.
SheetFactory standardSheets();

}  // namespace corvina
