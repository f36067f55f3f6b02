#pragma once

#include "views/PasswordTarget.h"

#include "LockCore/Vault.h"

#include <functional>

class QWidget;

namespace corvina {

class AppModel;
class Sheet;

// Makes the sheets the pages open through ContentView: the vault form, the unlock form and the
// password editor. ContentView presents what they return and deletes it once it has closed.
// A sheet that has no maker yet is not offered: its request is dropped at once.
struct SheetFactory {
  std::function<Sheet*(AppModel& model, QWidget* parent)> vaultForm;
  std::function<Sheet*(AppModel& model, const lockcore::Vault& vault, QWidget* parent)> unlockForm;
  std::function<Sheet*(AppModel& model, const PasswordTarget& target, QWidget* parent)> passwordEditor;
};

// The sheets of the program.
SheetFactory standardSheets();

}  // namespace corvina
