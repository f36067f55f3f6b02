/*
 * Fixture helpers: showVaults waits until the app password is unlocked, selects the vaults page
 * and lets layout make rows; row looks a vault up by id among those rows; type commits text
 * through an input-method event.
 */
#include "VaultViewTest.h"

#include "views/VaultRow.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace corvina {

ContentView& VaultViewTest::showVaults() {
  ContentView& view = show(standardSheets());
  EXPECT_TRUE(fakes::spinUntil([this] { return model_->appPassword().isAppUnlocked(); }));
  view.select(Page::vaults);
  fakes::drainEvents();  // laid out: rows are made for what is in sight
  return view;
}

VaultsPage& VaultViewTest::page() const { return *qobject_cast<VaultsPage*>(view_->page(Page::vaults)); }

VaultRow* VaultViewTest::row(const lockcore::Vault& vault) const {
  for (VaultRow* shown : page().rows()) {
    if (shown->vault().id == vault.id) return shown;
  }
  // Rows exist only for vaults in sight, so a vault scrolled out of view fails here too.
  ADD_FAILURE() << "no row for " << vault.name;
  return nullptr;
}

void VaultViewTest::refreshNow() { fakes::finish(model_->refresh()); }

void VaultViewTest::type(QLineEdit* field, const QString& text) {
  field->setFocus();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(field, &commit);
}

}  // namespace corvina
