/*
 * Drives the vaults page through its real widgets on a model built on fakes. It covers the rows
 * and the buttons each state offers, the row menu and its confirmations, the empty state and
 * search, busy gating, an unreadable settings file, the import panel and the create button. Each
 * test seeds preferences, shows the page, and waits on asynchronous work with fakes::spinUntil or
 * fakes::drainEvents instead of fixed delays. Widgets are found by object name, so renaming one
 * breaks these lookups.
 */
#include "VaultViewTest.h"

#include "views/EmptyState.h"
#include "views/ImageFileDialog.h"
#include "views/SearchBar.h"
#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/UnlockForm.h"
#include "views/VaultForm.h"
#include "views/VaultRow.h"

#include "LockCore/AtomicFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace corvina {
namespace {

using lockcore::TextKey;

// Adds row-level helpers on top of the view fixture; every lookup goes through ViewTest::child,
// which records a failure when the named child is absent.
class VaultsPageTest : public VaultViewTest {
protected:
  // Returns null after recording a failure when the row has no button of that object name.
  static QPushButton* button(const VaultRow& row, const char* name) {
    return child<QPushButton>(row, QLatin1StringView(name));
  }

  // The buttons the row's state offers, by name.
  static QStringList actions(const VaultRow& row) {
    // The four names are checked in this fixed order, and the result is compared as an ordered
    // list, so expected lists must follow it: an unlocked row yields openButton then lockButton.
    QStringList shown;
    for (const char* name : {"unlockButton", "openButton", "lockButton", "checkAgainButton"}) {
      if (button(row, name)->isVisible()) shown.append(QString::fromLatin1(name));
    }
    return shown;
  }

  // Opens the row's menu and chooses the item.
  static void choose(VaultRow& row, const char* item) {
    // Clicking the tool button pops the row's menu, which row.menu() then hands back for the
    // visibility check.
    QTest::mouseClick(child<QToolButton>(row, QStringLiteral("menuButton")), Qt::LeftButton);
    QMenu* menu = row.menu();
    // A failed ASSERT here returns from choose only; the failure is recorded but the calling test
    // goes on.
    ASSERT_TRUE(menu->isVisible());
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr);
    // Clicks at the centre of the action's rectangle so the choice goes through the menu's own hit
    // testing, as a person's click would.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  }

  // A path in the test folder that no step of these tests creates, so a vault pointing at it has
  // no image.
  std::string missingImage() const { return folder / ".Gone.sparsebundle"; }

  // The title of the empty state, or nothing while it is hidden.
  QString emptyTitle() const {
    // Takes the first TextLabel under the empty state as its title, so the title must stay the
    // first such label in child order.
    return page().emptyState()->isVisible() ? page().emptyState()->findChildren<TextLabel*>().front()->text()
                                            : QString();
  }

  // The create, import and refresh buttons must enable and disable together; a mismatch records a
  // failure, and the create button's state is returned either way.
  bool buttonRowEnabled() const {
    const bool create = page().createButton()->isEnabled();
    EXPECT_EQ(page().importButton()->isEnabled(), create);
    EXPECT_EQ(page().refreshButton()->isEnabled(), create);
    return create;
  }
};

// Seeds a locked vault, one that the fake tool attaches outside the model, and one whose image
// does not exist, then checks every row before and after the first refresh.
TEST_F(VaultsPageTest, EachRowShowsItsVaultsStateWithTheActionsItOffers) {
  Preferences preferences;
  const lockcore::Vault locked = seedVault(preferences, "Locked");
  const lockcore::Vault unlocked = seedVault(preferences, "Unlocked");
  preferences.vaults.push_back(lockcore::Vault::make("Gone", missingImage(), std::nullopt));
  const lockcore::Vault missing = preferences.vaults.back();
  seed(preferences);
  // Attaches through the fake tool directly, so the model learns of it only from a refresh.
  platform.tool().attachExternally(unlocked.path);
  showVaults();

  // Nothing is known before the first refresh.
  for (const lockcore::Vault& vault : {locked, unlocked, missing}) {
    SCOPED_TRACE(vault.name);
    VaultRow& shown = *row(vault);
    EXPECT_EQ(shown.state(), VaultState::unknown);
    EXPECT_EQ(actions(shown), QStringList{QStringLiteral("checkAgainButton")});
    EXPECT_EQ(child<TextLabel>(shown, QStringLiteral("statusText"))->tone(), Tone::warning);
    EXPECT_EQ(child<TextLabel>(shown, QStringLiteral("statusText"))->text(), textOf(*model_, TextKey::unknown));
  }

  // One Check Again click refreshes the model's attachments, and the cases below expect every row,
  // not just the clicked one, to take its state from it.
  QTest::mouseClick(button(*row(missing), "checkAgainButton"), Qt::LeftButton);
  // Waits until the model holds an attachment list at all, which marks the refresh as done.
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->attachments().has_value(); }));
  // The expected state, status text, tone, symbol and offered buttons for each vault; the tone
  // applies to both the status text and the symbol tile.
  const struct {
    lockcore::Vault vault;
    VaultState state;
    TextKey status;
    Tone tint;
    Symbol symbol;
    QStringList actions;
  } cases[] = {
      {locked, VaultState::locked, TextKey::locked, Tone::accent, Symbol::lockFill, {QStringLiteral("unlockButton")}},
      {unlocked,
       VaultState::unlocked,
       TextKey::unlocked,
       Tone::warning,
       Symbol::lockOpenFill,
       {QStringLiteral("openButton"), QStringLiteral("lockButton")}},
      {missing,
       VaultState::missing,
       TextKey::missing,
       Tone::warning,
       Symbol::lockFill,
       {QStringLiteral("checkAgainButton")}},
  };
  // A missing vault keeps the closed-lock symbol in a warning tone and offers only another check.
  for (const auto& [vault, state, status, tint, symbol, offered] : cases) {
    SCOPED_TRACE(vault.name);
    VaultRow& shown = *row(vault);
    EXPECT_EQ(shown.state(), state);
    EXPECT_EQ(child<TextLabel>(shown, QStringLiteral("statusText"))->text(), textOf(*model_, status));
    EXPECT_EQ(child<TextLabel>(shown, QStringLiteral("statusText"))->tone(), tint);
    const SymbolView* tile = shown.findChild<SymbolView*>();
    EXPECT_EQ(tile->symbol(), symbol);
    EXPECT_EQ(tile->tone(), tint);
    EXPECT_EQ(actions(shown), offered);
    // The help line appears only on unlocked rows.
    EXPECT_EQ(child<QWidget>(shown, QStringLiteral("unlockedHelp"))->isVisible(), state == VaultState::unlocked);
    EXPECT_EQ(child<QLabel>(shown, QStringLiteral("vaultName"))->text(), QString::fromStdString(vault.name));
    // The full path is given as the tooltip of the path widget rather than as its text.
    EXPECT_EQ(child<QWidget>(shown, QStringLiteral("vaultPath"))->toolTip(), QString::fromStdString(vault.path));
  }
}

// Walks one vault through unlock, open and lock using the row's buttons alone.
TEST_F(VaultsPageTest, TheRowsButtonsUnlockOpenAndLock) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  showVaults();
  refreshNow();

  QTest::mouseClick(button(*row(vault), "unlockButton"), Qt::LeftButton);
  auto* form = openSheet<UnlockForm>();
  ASSERT_NE(form, nullptr);
  // The form opened by a row's Unlock button is bound to that row's vault.
  EXPECT_EQ(form->vault(), vault);
  QTest::keyClicks(child<QLineEdit>(*form, QStringLiteral("passwordField")), QStringLiteral("1234"));
  QTest::keyClick(form, Qt::Key_Return);
  // Waits for the model to stop being busy as well, because the row stays disabled during an
  // operation and the next click would otherwise hit a disabled button.
  ASSERT_TRUE(fakes::spinUntil([&] { return row(vault)->state() == VaultState::unlocked && !model_->busy(); }));

  QTest::mouseClick(button(*row(vault), "openButton"), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return !platform.fileViewer().openedFolders().isEmpty(); }));
  // Open asks the file viewer to show exactly the folder the fake tool reports as the vault's
  // mount point.
  EXPECT_EQ(platform.fileViewer().openedFolders(),
            QStringList{QString::fromStdString(*platform.tool().mountPoint(vault.path))});

  QTest::mouseClick(button(*row(vault), "lockButton"), Qt::LeftButton);
  // Checked straight after the click, before any events are drained, so the row must disable as
  // the lock starts.
  EXPECT_FALSE(row(vault)->isEnabled()) << "the whole row waits while the vault locks";
  ASSERT_TRUE(fakes::spinUntil([&] { return row(vault)->state() == VaultState::locked && !model_->busy(); }));
  EXPECT_TRUE(row(vault)->isEnabled());
  // The image is detached in the fake tool, not just shown as locked.
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
}

// Checks the row menu: Reveal acts at once, while Remove and Delete change nothing until their
// confirmation box is accepted.
TEST_F(VaultsPageTest, RevealShowsTheImageAndRemoveOrDeleteWaitForTheirConfirmation) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  showVaults();
  refreshNow();
  VaultRow& shown = *row(vault);
  // The menu button carries no text, so its accessible name is what names it.
  EXPECT_EQ(child<QToolButton>(shown, QStringLiteral("menuButton"))->accessibleName(),
            textOf(*model_, TextKey::settings));

  choose(shown, "revealAction");
  EXPECT_EQ(platform.fileViewer().revealedFiles(), QStringList{QString::fromStdString(vault.path)});

  // Remembers how many times the fake tool ran, so the loop can prove that neither menu item ran
  // it before an answer.
  const auto runs = platform.tool().invocations().size();
  for (const char* item : {"removeAction", "deleteAction"}) {
    SCOPED_TRACE(item);
    choose(*row(vault), item);
    QMessageBox* confirmation = view_->confirmationBox();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->isVisible());
    // Drains pending events first, so any work started too early would already show in the counts
    // checked next.
    fakes::drainEvents();
    EXPECT_EQ(model_->preferences().vaults.size(), 1U) << "nothing before the answer";
    EXPECT_EQ(platform.tool().invocations().size(), runs);
    // Escape dismisses the box, which must count as declining.
    QTest::keyClick(confirmation, Qt::Key_Escape);
    fakes::drainEvents();
  }
  fakes::drainEvents();
  EXPECT_EQ(model_->preferences().vaults.size(), 1U);
  EXPECT_TRUE(std::filesystem::exists(vault.path));

  choose(*row(vault), "deleteAction");
  // Accepting the delete removes the vault from preferences and its image from disk, after which
  // the page falls back to its empty state.
  QTest::mouseClick(child<QPushButton>(*view_->confirmationBox(), QStringLiteral("confirmButton")), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->preferences().vaults.empty() && !model_->busy(); }));
  EXPECT_FALSE(std::filesystem::exists(vault.path));
  EXPECT_TRUE(page().rows().isEmpty());
  EXPECT_TRUE(page().emptyState()->isVisible());
}

// With no vaults seeded, the empty state shows its invitation title and no rows are built.
TEST_F(VaultsPageTest, WithoutVaultsThePageInvitesTheFirstOne) {
  showVaults();
  EXPECT_EQ(emptyTitle(), textOf(*model_, TextKey::emptyVaults));
  EXPECT_TRUE(page().rows().isEmpty());
}

// Separates the two empty states: no vaults at all versus no vault matching the search.
TEST_F(VaultsPageTest, ASearchWithoutResultsSaysSoRatherThanInvitingAFirstVault) {
  Preferences preferences;
  seedVault(preferences, "Holiday Photos");
  seedVault(preferences, "Tax Returns");
  seed(preferences);
  showVaults();
  // While rows are shown the empty state is hidden, so its title reads as an empty string.
  EXPECT_EQ(emptyTitle(), QString());
  EXPECT_EQ(page().rows().size(), 2);

  // Clears the field by selecting all and deleting, then types the query key by key, so the page
  // filters on real keystrokes.
  const auto search = [this](const QString& query) {
    QLineEdit* field = view_->searchBar()->field();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, query);
  };
  search(QStringLiteral("zzqx"));
  EXPECT_EQ(emptyTitle(), textOf(*model_, TextKey::noSearchResults));
  EXPECT_TRUE(page().rows().isEmpty());
  // The lower-case query still finds the "Tax Returns" vault, so the test requires matching that
  // ignores case.
  search(QStringLiteral("tax"));
  EXPECT_EQ(emptyTitle(), QString());
  ASSERT_EQ(page().rows().size(), 1);
  EXPECT_EQ(page().rows().front()->vault().name, "Tax Returns");
}

// Holds a lock operation in mid-flight to check that the page buttons and the row are disabled
// until it ends.
TEST_F(VaultsPageTest, WhileAVaultOperationRunsTheButtonsAndRowsWait) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  showVaults();
  EXPECT_TRUE(buttonRowEnabled());
  EXPECT_EQ(page().refreshButton()->toolTip(), textOf(*model_, TextKey::resetStatus));
  EXPECT_EQ(page().refreshButton()->accessibleName(), textOf(*model_, TextKey::resetStatus));

  // Holds the fake tool's next "info" run until the gate is released, so the lock stays in
  // progress while the page is checked.
  const auto gate = platform.tool().holdNext("info");
  fakes::Running<bool> locking(model_->lock(vault));
  EXPECT_FALSE(buttonRowEnabled());
  EXPECT_FALSE(row(vault)->isEnabled());
  gate->release();
  // Collects the lock's result only after the release; asking for it earlier would wait on the
  // held run.
  locking.result();
  EXPECT_TRUE(buttonRowEnabled());
  EXPECT_TRUE(row(vault)->isEnabled());
}

// Writes malformed JSON where the settings file goes, so the model reports its storage as
// unavailable.
TEST_F(VaultsPageTest, WithAnUnreadableSettingsFileNothingCanBeCreatedOrAdded) {
  lockcore::createPrivateDirectories(settingsPath().parent_path());
  std::ofstream(settingsPath()) << "{ not json";
  showVaults();
  ASSERT_FALSE(model_->storageAvailable());
  EXPECT_FALSE(page().createButton()->isEnabled());
  EXPECT_FALSE(page().importButton()->isEnabled());
  EXPECT_FALSE(page().refreshButton()->isEnabled());
}

// Imports through the file panel: a cancelled choice, a chosen bundle, a double-clicked bundle
// that is already a vault, and a plain file that is no encrypted image.
TEST_F(VaultsPageTest, ABundleIsChosenAsOneItemInTheImportPanelAndCancellingStartsNothing) {
  const std::string bundle = folder / "Old.sparsebundle";
  const std::string diskImage = folder / "Old.dmg";
  platform.tool().addImage(bundle, "1234");
  std::ofstream(diskImage) << "not an image";
  showVaults();

  const auto openPanel = [this] {
    // Drains events first so the previous panel is gone before exactly one panel is expected.
    fakes::drainEvents();
    QTest::mouseClick(page().importButton(), Qt::LeftButton);
    const QList<ImageFileDialog*> panels = view_->findChildren<ImageFileDialog*>();
    EXPECT_EQ(panels.size(), 1);
    ImageFileDialog* panel = panels.front();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), textOf(*model_, TextKey::importVault));
    // It starts at home and offers sparse bundles only.
    EXPECT_EQ(panel->directory().absolutePath(), QDir::homePath());
    EXPECT_EQ(panel->nameFilters(), QStringList{QStringLiteral("*.sparsebundle")});
    // Moves the panel to the test folder only after checking that it started in the home folder.
    panel->setDirectory(QString::fromStdString(folder.path().string()));
    return panel;
  };
  const auto confirm = [](ImageFileDialog* panel) {
    // Takes the first button of the panel's button box as its accept button.
    QTest::mouseClick(panel->findChild<QDialogButtonBox*>()->buttons().front(), Qt::LeftButton);
  };

  ImageFileDialog* cancelled = openPanel();
  cancelled->selectFile(QString::fromStdString(bundle));
  QTest::keyClick(cancelled, Qt::Key_Escape);
  fakes::drainEvents();
  EXPECT_TRUE(model_->preferences().vaults.empty());
  // Cancelling must not even ask the tool whether the file is encrypted.
  EXPECT_EQ(platform.tool().count("isencrypted"), 0);

  // The bundle, a folder, is picked rather than entered.
  ImageFileDialog* panel = openPanel();
  panel->selectFile(QString::fromStdString(bundle));
  confirm(panel);
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->preferences().vaults.size() == 1 && !model_->busy(); }));
  EXPECT_EQ(model_->preferences().vaults.front().name, "Old");
  EXPECT_EQ(model_->preferences().vaults.front().path, bundle);

  // Opening it with a double click picks it as well.
  model_->clearAlert();
  panel = openPanel();
  QAbstractItemView* list = nullptr;
  // Takes whichever of the file dialog's list or tree view is visible, found by the object names
  // the dialog gives them.
  for (QAbstractItemView* view : panel->findChildren<QAbstractItemView*>()) {
    const bool fileView =
        view->objectName() == QStringLiteral("listView") || view->objectName() == QStringLiteral("treeView");
    if (fileView && view->isVisible()) list = view;
  }
  ASSERT_NE(list, nullptr);
  QModelIndex item;
  // Retries because the dialog's file model fills in asynchronously; the loop keeps looking until
  // the bundle's entry appears.
  ASSERT_TRUE(fakes::spinUntil([&] {
    item = list->model()->index(0, 0, list->rootIndex());
    for (int at = 0; at < list->model()->rowCount(list->rootIndex()); ++at) {
      const QModelIndex candidate = list->model()->index(at, 0, list->rootIndex());
      if (candidate.data().toString() == QStringLiteral("Old.sparsebundle")) item = candidate;
    }
    return item.isValid() && item.data().toString() == QStringLiteral("Old.sparsebundle");
  }));
  list->scrollTo(item);
  const QPoint where = list->visualRect(item).center();
  // As a person's double click arrives: a click, then the second press as a double click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, where);
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->alert().has_value(); }));
  // The bundle was imported above, so a second import raises the duplicate alert and closes the
  // panel.
  EXPECT_EQ(model_->alert(), TextKey::duplicate);
  EXPECT_FALSE(panel->isVisible());

  // A file of another kind can be chosen; the model tells it is no encrypted image.
  model_->clearAlert();
  panel = openPanel();
  panel->selectFile(QString::fromStdString(diskImage));
  confirm(panel);
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->alert().has_value(); }));
  // The plain file is refused with an import error, and the vault count stays at one.
  EXPECT_EQ(model_->alert(), TextKey::importedError);
  EXPECT_EQ(model_->preferences().vaults.size(), 1U);
}

TEST_F(VaultsPageTest, TheCreateButtonOpensTheVaultForm) {
  showVaults();
  EXPECT_EQ(page().createButton()->text(), textOf(*model_, TextKey::createVault));
  QTest::mouseClick(page().createButton(), Qt::LeftButton);
  // The create button switches the view to creation and opens a VaultForm sheet.
  EXPECT_TRUE(view_->isShowingCreate());
  EXPECT_NE(openSheet<VaultForm>(), nullptr);
}

}  // namespace
}  // namespace corvina
