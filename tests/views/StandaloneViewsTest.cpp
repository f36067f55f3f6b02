// Rows, sections and pages built on their own, without the window: what they cannot do
// themselves they ask for with their signals.

#include "ModelOnFakes.h"

#include "views/ActionCard.h"
#include "views/AppPasswordSection.h"
#include "views/ApplicationChooser.h"
#include "views/AppsPage.h"
#include "views/FolderPasswordSection.h"
#include "views/OverviewPage.h"
#include "views/SettingsPage.h"
#include "views/VaultRow.h"
#include "views/VaultsPage.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace corvina {
namespace {

// A fixture that builds views straight on the model and turns every request signal into a string,
// so a test can compare the whole sequence with one vector.
class StandaloneViewsTest : public ModelOnFakes {
protected:
  // Each request as "<what> <whom>", in the order they were made.
  void record(const std::string& request) { requests.push_back(request); }
  // Vault requests record the vault's name, e.g. "unlock Work".
  void recordVault(const std::string& what, const lockcore::Vault& vault) { record(what + " " + vault.name); }
  // A target tied to a vault records the vault's name; any other records its id, which for the app
  // section's target gives "edit application".
  void recordTarget(const PasswordTarget& target) {
    record("edit " + (target.vault() ? target.vault()->name : target.id()));
  }

  std::vector<std::string> requests;
};

TEST_F(StandaloneViewsTest, AVaultRowAsksForTheUnlockFormAndTheConfirmations) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  startModel();
  // finish runs the refresh to its end, so the model holds the seeded vault before the row is
  // built.
  fakes::finish(model_->refresh());

  VaultRow row(*model_, vault);
  QObject::connect(&row, &VaultRow::unlockRequested, [this](const auto& asked) { recordVault("unlock", asked); });
  QObject::connect(&row, &VaultRow::removalRequested, [this](const auto& asked) { recordVault("remove", asked); });
  QObject::connect(&row, &VaultRow::deletionRequested, [this](const auto& asked) { recordVault("delete", asked); });
  // The controls are found by object name, so renaming one in the row breaks these lookups.
  row.findChild<QPushButton*>(QStringLiteral("unlockButton"))->click();
  row.findChild<QAction*>(QStringLiteral("removeAction"))->trigger();
  row.findChild<QAction*>(QStringLiteral("deleteAction"))->trigger();

  // The row only emits requests, in the order they were made, and acts on none of them itself.
  EXPECT_EQ(requests, (std::vector<std::string>{"unlock Work", "remove Work", "delete Work"}));
  EXPECT_EQ(model_->preferences().vaults.size(), 1U);  // nothing happened without a confirmation
}

TEST_F(StandaloneViewsTest, TheVaultsPageFiltersByItsQueryAndPassesItsRowsRequestsOn) {
  Preferences preferences;
  seedVault(preferences, "Work");
  seedVault(preferences, "Taxes");
  seed(preferences);
  startModel();
  fakes::finish(model_->refresh());

  VaultsPage page(*model_);
  page.show();  // rows are made for what is in sight
  QObject::connect(&page, &VaultsPage::createRequested, [this] { record("create"); });
  QObject::connect(&page, &VaultsPage::unlockRequested, [this](const auto& asked) { recordVault("unlock", asked); });
  // The lowercase query still matches "Taxes", so the filter ignores case, and "Work" is left out,
  // which leaves one row.
  page.setQuery(QStringLiteral("tax"));
  EXPECT_EQ(page.query(), QStringLiteral("tax"));
  ASSERT_EQ(page.rows().size(), 1);
  EXPECT_EQ(page.rows().front()->vault().name, "Taxes");

  page.createButton()->click();
  // The row's unlock request comes out of the page's unlockRequested, so the page passes on what
  // its rows ask for.
  page.rows().front()->findChild<QPushButton*>(QStringLiteral("unlockButton"))->click();
  EXPECT_EQ(requests, (std::vector<std::string>{"create", "unlock Taxes"}));
}

TEST_F(StandaloneViewsTest, TheOverviewAsksForTheVaultFormAndThePagesItsCardsLeadTo) {
  startModel();
  OverviewPage page(*model_);
  page.show();
  QObject::connect(&page, &OverviewPage::createRequested, [this] { record("create"); });
  QObject::connect(&page, &OverviewPage::pageRequested,
                   [this](Page asked) { record("select " + std::string(rawValue(asked))); });

  page.createButton()->click();
  // The cards are clicked with the mouse rather than through a method, so their own press handling
  // is what emits pageRequested.
  QTest::mouseClick(page.findChild<ActionCard*>(QStringLiteral("vaultsActionCard")), Qt::LeftButton);
  QTest::mouseClick(page.findChild<ActionCard*>(QStringLiteral("appsActionCard")), Qt::LeftButton);
  EXPECT_EQ(requests, (std::vector<std::string>{"create", "select vaults", "select apps"}));
}

TEST_F(StandaloneViewsTest, TheSettingsAskForTheVaultFormAndThePasswordEditorOfEachTarget) {
  Preferences preferences;
  seedVault(preferences, "Work");
  seed(preferences);
  startModel();

  SettingsPage page(*model_);
  QObject::connect(&page, &SettingsPage::createRequested, [this] { record("create"); });
  QObject::connect(&page, &SettingsPage::passwordEditRequested, [this](const auto& target) { recordTarget(target); });
  // No refresh is run here, yet the folder section shows one change button for the one seeded
  // vault.
  page.folderPasswordSection()->createButton()->click();
  ASSERT_EQ(page.folderPasswordSection()->changeButtons().size(), 1);
  page.folderPasswordSection()->changeButtons().front()->click();
  page.appPasswordSection()->passwordButton()->click();

  EXPECT_EQ(requests, (std::vector<std::string>{"create", "edit Work", "edit application"}));
}

TEST_F(StandaloneViewsTest, TheAppsPageAnnouncesAnAcceptedChoiceAsACandidate) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  // The catalogue lists only the editor as installed, so the chooser should fill with exactly one
  // entry.
  platform.catalog().setInstalled({*platform.catalog().read(editor.path)});
  startModel();

  AppsPage page(*model_);
  page.show();
  QObject::connect(&page, &AppsPage::candidateChosen,
                   [this](const RestrictedApp& candidate) { record("consent " + candidate.name.toStdString()); });
  page.pickApp();
  ApplicationChooser* chooser = page.chooser();
  ASSERT_NE(chooser, nullptr);
  // The chooser fills its list later, so the event loop is spun until the single entry appears
  // before confirming.
  ASSERT_TRUE(fakes::spinUntil([chooser] { return chooser->list()->count() == 1; }));
  QTest::mouseClick(chooser->confirmButton(), Qt::LeftButton);

  // The candidate also arrives later, so the loop is spun again until something is recorded.
  ASSERT_TRUE(fakes::spinUntil([this] { return !requests.empty(); }));
  EXPECT_EQ(requests, std::vector<std::string>{"consent Editor"});
  EXPECT_TRUE(model_->preferences().apps.isEmpty());  // added only once the person consents
}

}  // namespace
}  // namespace corvina
