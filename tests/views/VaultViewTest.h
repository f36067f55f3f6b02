#pragma once

#include "ViewTest.h"

#include "views/VaultsPage.h"

#include <QLineEdit>

namespace corvina {

class Sheet;
class VaultRow;

// The vaults page and its sheets on a model on fakes, shown in the window content with the
// program's own sheets.
class VaultViewTest : public ViewTest {
protected:
  // Shows the window content on the vaults page; the attachments stay unknown until refreshed.
  ContentView& showVaults();
  VaultsPage& page() const;
  // The row of the vault on the page; fails the test when there is none.
  VaultRow* row(const lockcore::Vault& vault) const;
  void refreshNow();

  // The open sheet of the type, or none.
  template <class T>
  T* openSheet() const {
    for (T* sheet : view_->findChildren<T*>()) {
      if (sheet->isVisible()) return sheet;
    }
    return nullptr;
  }

  // Types as an input method commits text, which is how any script reaches a field.
  static void type(QLineEdit* field, const QString& text);
};

}  // namespace corvina
