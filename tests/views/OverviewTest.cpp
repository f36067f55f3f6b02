/*
 * Checks the overview page and window header on a real model over fakes: tile counts, failure
 * notices, the action cards' navigation, the busy state during a held detach, and that building
 * the window opens no other window. Each test seeds settings and fake images before show, then
 * drives refreshes to completion with fakes::finish so the page reflects finished model state.
 */
#include "ViewTest.h"

#include "views/ActionCard.h"
#include "views/BusyIndicator.h"
#include "views/MetricTile.h"
#include "views/OverviewPage.h"
#include "views/PageHeader.h"
#include "views/SearchBar.h"
#include "views/Texts.h"

#include "LockCore/AtomicFile.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTest>

namespace corvina {
namespace {

using lockcore::TextKey;

class OverviewTest : public ViewTest {};

// Failure notices are made only when first needed, so one never shown does not exist.
bool noticeShown(const ContentView& view, const QString& name) {
  // Returns false whether the notice was never created or is hidden.
  const auto* notice = view.findChild<QWidget*>(name);
  return notice && notice->isVisible();
}

// Before the first refresh the number of open vaults is unknown, so its tile shows a dash and the
// state notice is up; one finished refresh turns the dash into 0 and hides the notice.
TEST_F(OverviewTest, TilesCountVaultsOpenVaultsAndAppsWithADashWhileAttachmentsAreUnknown) {
  ContentView& view = show();
  OverviewPage& overview = *view.overviewPage();
  EXPECT_EQ(overview.vaultTile()->value(), QStringLiteral("0"));
  EXPECT_EQ(overview.openTile()->value(), QStringLiteral("—"));
  EXPECT_EQ(overview.appTile()->value(), QStringLiteral("0"));
  EXPECT_TRUE(noticeShown(view, QStringLiteral("stateFailedNotice")));

  fakes::finish(model_->refresh());
  EXPECT_EQ(overview.openTile()->value(), QStringLiteral("0"));
  EXPECT_FALSE(noticeShown(view, QStringLiteral("stateFailedNotice")));
}

// Records every window shown, however briefly, while it is installed.
class ShownWindows : public QObject {
public:
  // Filtering on the application sees Show events for every object, so windows shown and hidden
  // again before the test looks are still recorded.
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  ShownWindows(const ShownWindows&) = delete;
  ShownWindows& operator=(const ShownWindows&) = delete;

  QStringList classes;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Only top-level windows are recorded, by class name, and false lets every event through
    // unchanged.
    if (event->type() == QEvent::Show && widget && widget->isWindow()) {
      classes.append(QString::fromLatin1(widget->metaObject()->className()));
    }
    return false;
  }
};

TEST_F(OverviewTest, BuildingTheWindowOpensNoOtherWindow) {
  // The vaults' state is not known yet, so the window starts with a notice made inside it.
  const ShownWindows shown;
  show();
  // Exactly one window must have been shown, the content view itself.
  EXPECT_EQ(shown.classes.join(QStringLiteral(", ")).toStdString(), "corvina::ContentView");
}

TEST_F(OverviewTest, TilesFollowTheModel) {
  Preferences preferences;
  const lockcore::Vault open = seedVault(preferences, "Open");
  seedVault(preferences, "Closed");
  preferences.apps.append(restrictable(QStringLiteral("Editor")));
  seed(preferences);
  // Marks one image attached as if from outside the app, so after the refresh one of the two
  // vaults counts as open.
  platform.tool().attachExternally(open.path);
  ContentView& view = show();
  fakes::finish(model_->refresh());

  OverviewPage& overview = *view.overviewPage();
  EXPECT_EQ(overview.vaultTile()->value(), QStringLiteral("2"));
  EXPECT_EQ(overview.openTile()->value(), QStringLiteral("1"));
  EXPECT_EQ(overview.appTile()->value(), QStringLiteral("1"));

  // A failed refresh makes the state unknown again.
  platform.tool().failVerb("info");
  fakes::finish(model_->refresh());
  EXPECT_EQ(overview.openTile()->value(), QStringLiteral("—"));
}

TEST_F(OverviewTest, ActionCardsSelectTheirPagesAndTheSearchBarShowsOnlyThere) {
  ContentView& view = show();
  EXPECT_EQ(view.selection(), Page::overview);
  EXPECT_FALSE(view.searchBar()->isVisible());

  QTest::mouseClick(child<ActionCard>(view, QStringLiteral("vaultsActionCard")), Qt::LeftButton);
  EXPECT_EQ(view.selection(), Page::vaults);
  EXPECT_TRUE(view.searchBar()->isVisible());
  EXPECT_FALSE(view.overviewPage()->isVisible());

  // Returns to the overview because the action cards live on that page.
  view.select(Page::overview);
  QTest::mouseClick(child<ActionCard>(view, QStringLiteral("appsActionCard")), Qt::LeftButton);
  EXPECT_EQ(view.selection(), Page::apps);
}

TEST_F(OverviewTest, BusyShowsTheIndicatorAndDisablesLockAllAndCreate) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  platform.tool().attachExternally(vault.path);
  ContentView& view = show();
  PageHeader& header = *view.header();
  EXPECT_FALSE(header.busyIndicator()->isVisible());
  EXPECT_TRUE(header.lockAllButton()->isEnabled());

  // Holding the next detach keeps the model busy until release, so the transient busy state can be
  // inspected.
  const auto gate = platform.tool().holdNext("detach");
  QTest::mouseClick(header.lockAllButton(), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  EXPECT_TRUE(header.busyIndicator()->isVisible());
  EXPECT_EQ(header.busyIndicator()->accessibleName(), textOf(*model_, TextKey::busy));
  EXPECT_FALSE(header.lockAllButton()->isEnabled());
  EXPECT_FALSE(view.overviewPage()->createButton()->isEnabled());

  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return !model_->busy(); }));
  EXPECT_FALSE(header.busyIndicator()->isVisible());
  EXPECT_TRUE(header.lockAllButton()->isEnabled());
  // Once released, the detach completes and the vault is no longer attached.
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
}

TEST_F(OverviewTest, NoticesFollowUnreadableSettingsAndRefusingApps) {
  lockcore::createPrivateDirectories(settingsPath().parent_path());
  // Unparseable settings must raise the metadata notice and disable creating a vault, without any
  // app being reported as refused.
  lockcore::writeFileAtomically(settingsPath(), "{not json");
  ContentView& view = show();
  EXPECT_TRUE(noticeShown(view, QStringLiteral("metadataFailedNotice")));
  EXPECT_FALSE(view.overviewPage()->createButton()->isEnabled());
  EXPECT_FALSE(noticeShown(view, QStringLiteral("appRefusedNotice")));
  // Made together at start, the notices stand in their fixed order.
  ASSERT_TRUE(noticeShown(view, QStringLiteral("stateFailedNotice")));
  // Metadata notice above state notice.
  EXPECT_LT(child<QWidget>(view, QStringLiteral("metadataFailedNotice"))->y(),
            child<QWidget>(view, QStringLiteral("stateFailedNotice"))->y());
}

}  // namespace
}  // namespace corvina
