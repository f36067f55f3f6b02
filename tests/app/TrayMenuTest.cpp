/*
 * Drives TrayMenu over a model started on fakes, reading the menu through its visible actions and
 * finding single items by object name. The tests cover the order of the items, the alert and
 * refused-app lines showing only while their condition holds, the lock-all action being disabled
 * while the model is busy, texts following a language change, and the show and quit items emitting
 * the menu's request signals.
 */
#include "ModelOnFakes.h"

#include "app/TrayMenu.h"

#include "views/Texts.h"

#include "LockCore/Language.h"

#include <QAction>
#include <QSignalSpy>

namespace corvina {
namespace {

using lockcore::Language;
using lockcore::TextKey;
using namespace std::chrono_literals;

class TrayMenuTest : public ModelOnFakes {
protected:
  // The menu as a person sees it: the visible items, a separator as "---".
  QStringList shownItems(TrayMenu& tray) const {
    QStringList items;
    for (const QAction* action : tray.menu().actions()) {
      // Hidden actions are skipped, so a line whose condition no longer holds drops out of the
      // list rather than showing up empty.
      if (action->isVisible()) items << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return items;
  }

  // findChild matches objectName, so names such as "alertLine" and "lockAllAction" are ones the
  // menu must set on its actions.
  QAction* action(TrayMenu& tray, const QString& name) const { return tray.menu().findChild<QAction*>(name); }

  // Expected texts come from the same model the menu reads, so the comparison does not fix a
  // language.
  QString text(TextKey key) const { return textOf(*model_, key); }
};

TEST_F(TrayMenuTest, ShowsItsItemsInOrderWithTheLinesOnlyWhileTheyHold) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  Preferences preferences;
  preferences.apps.append(editor);
  seed(preferences);
  startModel();
  TrayMenu tray(*model_);
  EXPECT_EQ(shownItems(tray),
            (QStringList{text(TextKey::menuShow), text(TextKey::lockAll), QStringLiteral("---"), text(TextKey::quit)}));

  // Two conditions are raised: an alert set directly, and an app failure produced by a quit that
  // the fake workspace refuses.
  model_->setAlert(TextKey::lockFailed);
  const RunningApplication running = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(running);
  model_->restriction().enforce(running);
  // Advancing the fake timers lets the pending enforcement step run; its failure arrives
  // asynchronously, so the test spins until appFailures is non-empty.
  platform.timers().advance(1500ms);
  ASSERT_TRUE(fakes::spinUntil([&] { return !model_->restriction().appFailures().isEmpty(); }));
  EXPECT_EQ(shownItems(tray),
            (QStringList{text(TextKey::menuShow), text(TextKey::lockFailed), text(TextKey::appRefused),
                         text(TextKey::lockAll), QStringLiteral("---"), text(TextKey::quit)}));
  // The two lines are text, not commands.
  EXPECT_FALSE(action(tray, QStringLiteral("alertLine"))->isEnabled());
  EXPECT_FALSE(action(tray, QStringLiteral("appRefusedLine"))->isEnabled());

  model_->clearAlert();
  EXPECT_FALSE(action(tray, QStringLiteral("alertLine"))->isVisible());
}

TEST_F(TrayMenuTest, LockAllIsDisabledWhileBusyAndLocksEverything) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  platform.tool().attachExternally(vault.path);
  startModel();
  TrayMenu tray(*model_);
  QAction* lockAll = action(tray, QStringLiteral("lockAllAction"));
  EXPECT_TRUE(lockAll->isEnabled());

  // holdNext stops the next detach inside the fake tool, so the menu can be inspected while the
  // lock is still in progress; after release and once the model is no longer busy, the action is
  // enabled again and the vault is detached.
  const auto gate = platform.tool().holdNext("detach");
  lockAll->trigger();
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  EXPECT_FALSE(lockAll->isEnabled());
  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return !model_->busy(); }));
  EXPECT_TRUE(lockAll->isEnabled());
  EXPECT_FALSE(platform.tool().isAttached(vault.path));
}

TEST_F(TrayMenuTest, TextsFollowALanguageChangeAtOnce) {
  startModel();
  TrayMenu tray(*model_);
  model_->setAlert(TextKey::quitFailed);
  // Every language in kAllLanguages is checked, with the alert set once before the loop, so the
  // alert line must be retranslated as well.
  for (const Language language : lockcore::kAllLanguages) {
    SCOPED_TRACE(std::string(lockcore::rawValue(language)));
    model_->setLanguage(fromUtf8(lockcore::rawValue(language)));
    EXPECT_EQ(shownItems(tray), (QStringList{textOf(language, TextKey::menuShow), textOf(language, TextKey::quitFailed),
                                             textOf(language, TextKey::lockAll), QStringLiteral("---"),
                                             textOf(language, TextKey::quit)}));
  }
}

TEST_F(TrayMenuTest, ItsCommandsAskTheApplication) {
  startModel();
  TrayMenu tray(*model_);
  QSignalSpy show(&tray, &TrayMenu::showRequested);
  QSignalSpy quit(&tray, &TrayMenu::quitRequested);
  action(tray, QStringLiteral("showAction"))->trigger();
  action(tray, QStringLiteral("quitAction"))->trigger();
  EXPECT_EQ(show.count(), 1);
  EXPECT_EQ(quit.count(), 1);
}

}  // namespace
}  // namespace corvina
