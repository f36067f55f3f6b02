/*
 * Tests the apps page that lists restricted applications. The tests cover its empty and no-results
 * states, search over names and identifiers in stored order, and the add button while the settings
 * are unusable. They also cover the row status following sessions and quit failures, and removal
 * behind the app password. The fixture seeds Japanese preferences with the given apps and,
 * optionally, an app password, which it then unlocks before switching to the apps page. Operations
 * that need the password open a sheet that enterAppPassword answers.
 */
#include "ViewTest.h"

#include "views/PhraseBreaks.h"
#include "views/AppAuthenticationForm.h"
#include "views/AppRow.h"
#include "views/AppsPage.h"
#include "views/ApplicationChooser.h"
#include "views/EmptyState.h"
#include "views/SearchBar.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "LockCore/AtomicFile.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace corvina {
namespace {

using lockcore::TextKey;

class AppsPageTest : public ViewTest {
protected:
  AppsPage& showApps(const QList<RestrictedApp>& apps, bool withPassword = true) {
    Preferences preferences;
    preferences.language = QStringLiteral("ja");
    preferences.apps = apps;
    seed(preferences);
    // With a password seeded the window opens covered, so the fixture unlocks it before selecting
    // the page.
    if (withPassword) seedAppPassword();
    ContentView& view = show();
    if (withPassword) unlockWindow();
    view.select(Page::apps);
    return *qobject_cast<AppsPage*>(view.page(Page::apps));
  }

  static QStringList shownNames(const AppsPage& page) {
    QStringList names;
    for (const AppRow* row : page.rows()) {
      // Hidden rows are skipped, and the name is read from the child label whose object name is
      // appName.
      if (row->isVisible()) names.append(row->findChild<TextLabel*>(QStringLiteral("appName"))->text());
    }
    return names;
  }

  static QStringList labelTexts(const QWidget& widget) {
    QStringList texts;
    // Phrase joiners are removed so that Japanese labels compare equal to the raw table texts.
    for (const QLabel* label : widget.findChildren<QLabel*>()) texts.append(withoutPhraseJoiners(label->text()));
    return texts;
  }

  QString statusText(const AppRow& row) const { return row.findChild<TextLabel*>(QStringLiteral("appStatus"))->text(); }

  void typeQuery(const QString& query) {
    commitText(view_->searchBar()->field(), query);
    // Events are drained after the query so that any queued updates from it have run before the
    // checks.
    fakes::drainEvents();
  }

  // Answers the app-password sheet that an operation opened.
  void enterAppPassword() {
    // The sheet may appear only after queued events run, hence the spin before typing; the second
    // spin waits for the sheet to close after Return.
    ASSERT_TRUE(fakes::spinUntil([this] { return view_->authenticationSheet() != nullptr; }));
    AppAuthenticationForm* sheet = view_->authenticationSheet();
    QTest::keyClicks(child<QLineEdit>(*sheet, QStringLiteral("passwordField")), kAppPassword);
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(fakes::spinUntil([this] { return !view_->authenticationSheet(); }));
  }
};

TEST_F(AppsPageTest, WithoutAppsThePageShowsItsEmptyState) {
  AppsPage& page = showApps({}, false);
  EXPECT_TRUE(page.addButton()->isEnabled());
  EXPECT_EQ(page.addButton()->text(), textOf(*model_, TextKey::addApp));
  EXPECT_TRUE(page.rows().isEmpty());
  EXPECT_TRUE(page.emptyState()->isVisible());
  EXPECT_EQ(labelTexts(*page.emptyState()),
            (QStringList{textOf(*model_, TextKey::emptyApps), textOf(*model_, TextKey::appIntro)}));
}

TEST_F(AppsPageTest, RowsFollowTheSearchInStoredOrderOrShowTheNoResultsState) {
  AppsPage& page = showApps({restrictable(QStringLiteral("Viewer")), restrictable(QStringLiteral("Editor")),
                             restrictable(QStringLiteral("Notes"))},
                            false);
  EXPECT_FALSE(page.emptyState()->isVisible());
  EXPECT_EQ(shownNames(page),
            (QStringList{QStringLiteral("Viewer"), QStringLiteral("Editor"), QStringLiteral("Notes")}));

  typeQuery(QStringLiteral("zzqx"));
  EXPECT_TRUE(shownNames(page).isEmpty());
  EXPECT_TRUE(page.emptyState()->isVisible());
  EXPECT_EQ(labelTexts(*page.emptyState()),
            (QStringList{textOf(*model_, TextKey::noSearchResults), textOf(*model_, TextKey::searchHelp)}));

  // The identifier is searched too.
  typeQuery(QStringLiteral("org.example.notes"));
  EXPECT_EQ(shownNames(page), QStringList{QStringLiteral("Notes")});
  EXPECT_FALSE(page.emptyState()->isVisible());
  typeQuery(QStringLiteral("example"));
  EXPECT_EQ(shownNames(page),
            (QStringList{QStringLiteral("Viewer"), QStringLiteral("Editor"), QStringLiteral("Notes")}));
}

TEST_F(AppsPageTest, TheAddButtonIsDisabledWhileTheSettingsAreUnusable) {
  // The settings file is written with content the model cannot use, which leaves storage
  // unavailable, as the assert then checks.
  lockcore::createPrivateDirectories(settingsPath().parent_path());
  lockcore::writeFileAtomically(settingsPath(), "[]");
  startModel();
  ASSERT_FALSE(model_->storageAvailable());
  ContentView& view = show();
  view.select(Page::apps);
  auto& page = *qobject_cast<AppsPage*>(view.page(Page::apps));
  EXPECT_FALSE(page.addButton()->isEnabled());
  // Calling pickApp directly, past the disabled button, still opens no chooser.
  page.pickApp();
  EXPECT_EQ(page.chooser(), nullptr);
}

TEST_F(AppsPageTest, TheRowFollowsTheSessionAndAFailureToQuit) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  AppsPage& page = showApps({editor});
  ASSERT_EQ(page.rows().size(), 1);
  AppRow& row = *page.rows().front();
  EXPECT_EQ(statusText(row), textOf(*model_, TextKey::restricted));
  EXPECT_TRUE(row.authorizeButton()->isVisible());
  EXPECT_FALSE(row.endSessionButton()->isVisible());
  EXPECT_EQ(row.authorizeButton()->text(), textOf(*model_, TextKey::authorizeLaunch));

  // Authorizing asks for the password, then launches under a session.
  QTest::mouseClick(row.authorizeButton(), Qt::LeftButton);
  enterAppPassword();
  // The session appears only after the password has been verified off the event's path, so the
  // test spins; afterwards the catalog holds exactly one launch, of the app's path.
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->restriction().sessions().contains(editor.id); }));
  EXPECT_EQ(platform.catalog().launches(), QStringList{editor.path});
  EXPECT_EQ(statusText(row), textOf(*model_, TextKey::sessionActive));
  EXPECT_FALSE(row.authorizeButton()->isVisible());
  EXPECT_TRUE(row.endSessionButton()->isVisible());
  EXPECT_EQ(row.endSessionButton()->text(), textOf(*model_, TextKey::endSession));

  // Ending the session asks the running app to quit; one that stays shows as refused.
  const RunningApplication running = platform.workspace().start(editor.id);
  platform.workspace().refuseQuit(running);
  QTest::mouseClick(row.endSessionButton(), Qt::LeftButton);
  EXPECT_FALSE(model_->restriction().sessions().contains(editor.id));
  // The session is dropped at once, and exactly one quit request is sent.
  EXPECT_EQ(platform.workspace().quitRequestCount(running), 1);
  // Advancing the fake timers by 1600 ms lets the wait for the app to quit run out, after which
  // the refusal is recorded as a failure.
  platform.timers().advance(1600ms);
  ASSERT_TRUE(model_->restriction().appFailures().contains(editor.id));
  EXPECT_EQ(statusText(row), textOf(*model_, TextKey::appRefused));
  // row.status() reports the same key the status label shows.
  EXPECT_EQ(row.status(), TextKey::appRefused);
  EXPECT_TRUE(row.authorizeButton()->isVisible());
  EXPECT_FALSE(row.endSessionButton()->isVisible());
}

TEST_F(AppsPageTest, AFailureToQuitShowsFirstWhateverTheSession) {
  const QString id = QStringLiteral("org.example.Editor.desktop");
  const QSet<QString> none;
  const QSet<QString> editor{id};
  const struct {
    QSet<QString> sessions;
    QSet<QString> failures;
    TextKey status;
  } cases[] = {
      {none, none, TextKey::restricted},
      {editor, none, TextKey::sessionActive},
      {none, editor, TextKey::appRefused},
      {editor, editor, TextKey::appRefused},
  };
  // A failure outranks a session: when both sets hold the id the status is appRefused, not
  // sessionActive.
  for (const auto& [sessions, failures, status] : cases) {
    EXPECT_EQ(AppRow::status(id, sessions, failures), status);
  }
}

TEST_F(AppsPageTest, RemovingAsksForTheAppPasswordButForNoConfirmation) {
  const RestrictedApp editor = restrictable(QStringLiteral("Editor"));
  const RestrictedApp notes = restrictable(QStringLiteral("Notes"));
  AppsPage& page = showApps({editor, notes});
  ASSERT_EQ(page.rows().size(), 2);
  AppRow* row = page.rows().front();
  EXPECT_EQ(row->removeAction()->text(), textOf(*model_, TextKey::remove));

  row->removeAction()->trigger();
  // No confirmation box opens; the remove action goes straight to the password sheet.
  EXPECT_EQ(view_->confirmationBox(), nullptr);
  ASSERT_TRUE(fakes::spinUntil([this] { return view_->authenticationSheet() != nullptr; }));
  // Cancelling the password keeps the app.
  QTest::keyClick(view_->authenticationSheet(), Qt::Key_Escape);
  ASSERT_TRUE(fakes::spinUntil([this] { return !view_->authenticationSheet(); }));
  // Events are drained so that any removal the cancelled sheet could have started would have run
  // before the count.
  fakes::drainEvents();
  EXPECT_EQ(model_->preferences().apps.size(), 2);

  page.rows().front()->removeAction()->trigger();
  enterAppPassword();
  // The removal completes only after verification, so the test spins until one app is left; that
  // app is Notes, the second one.
  ASSERT_TRUE(fakes::spinUntil([this] { return model_->preferences().apps.size() == 1; }));
  EXPECT_EQ(model_->preferences().apps.front(), notes);
  // Events are drained so the page has rebuilt its rows from the new preferences before they are
  // read.
  fakes::drainEvents();
  EXPECT_EQ(shownNames(page), QStringList{QStringLiteral("Notes")});
}

}  // namespace
}  // namespace corvina
