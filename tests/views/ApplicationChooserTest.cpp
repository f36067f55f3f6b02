/*
 * Drives the application chooser that opens from the apps page. The tests cover listing and
 * filtering installed applications and marking the ones already restricted. They also cover
 * cancelling, confirming a choice into the consent sheet, a refused choice that raises an alert,
 * and picking a desktop file through a file dialog. The fixture fills the fake catalog, seeds
 * Japanese preferences, shows the content view on the apps page and clicks the page's add button.
 * Tests then act on the chooser and spin the event loop until the content view shows the sheet or
 * alert that follows.
 */
#include "ViewTest.h"

#include "views/AppConsentSheet.h"
#include "views/ApplicationChooser.h"
#include "views/AppsPage.h"
#include "views/EmptyState.h"
#include "views/PhraseBreaks.h"
#include "views/SearchBar.h"
#include "views/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace corvina {
namespace {

using lockcore::TextKey;

class ApplicationChooserTest : public ViewTest {
protected:
  // Installed applications the catalog lists, in its order (by name).
  void install(const QStringList& names) {
    // Each entry is read by the catalog from the path that restrictable builds for the name, and
    // the read result is dereferenced directly.
    QList<ApplicationEntry> installed;
    for (const QString& name : names) installed.append(*platform.catalog().read(restrictable(name).path));
    platform.catalog().setInstalled(installed);
  }

  ApplicationChooser& openChooser(Preferences preferences = {}) {
    // Japanese is set whatever language the caller passed.
    preferences.language = QStringLiteral("ja");
    seed(preferences);
    ContentView& view = show();
    view.select(Page::apps);
    page_ = qobject_cast<AppsPage*>(view.page(Page::apps));
    // Clicking the add button is what creates the chooser; page_ is kept so tests can later check
    // that the chooser has gone.
    QTest::mouseClick(page_->addButton(), Qt::LeftButton);
    EXPECT_NE(page_->chooser(), nullptr);
    EXPECT_TRUE(page_->chooser()->isVisible());
    return *page_->chooser();
  }

  static QStringList shownNames(const ApplicationChooser& chooser) {
    QStringList names;
    for (int row = 0; row < chooser.list()->count(); ++row) {
      // Filtering hides rows rather than removing them, so the hidden rows are skipped here.
      if (!chooser.list()->item(row)->isHidden()) names.append(chooser.list()->item(row)->text());
    }
    return names;
  }

  static void type(ApplicationChooser& chooser, const QString& query) {
    // The query goes through the search bar's own field, the same widget a person types into.
    commitText(chooser.searchBar()->field(), query);
  }

  AppsPage* page_ = nullptr;
};

TEST_F(ApplicationChooserTest, ItListsTheInstalledAppsAndFiltersThemByNameOrIdentifier) {
  install({QStringLiteral("Calendar"), QStringLiteral("Editor"), QStringLiteral("Mail")});
  ApplicationChooser& chooser = openChooser();
  EXPECT_EQ(chooser.windowTitle(), textOf(*model_, TextKey::addApp));
  EXPECT_EQ(chooser.searchBar()->field()->placeholderText(), textOf(*model_, TextKey::searchApps));
  EXPECT_EQ(chooser.confirmButton()->text(), textOf(*model_, TextKey::addApp));
  EXPECT_EQ(chooser.cancelButton()->text(), textOf(*model_, TextKey::cancel));
  EXPECT_EQ(shownNames(chooser),
            (QStringList{QStringLiteral("Calendar"), QStringLiteral("Editor"), QStringLiteral("Mail")}));
  EXPECT_FALSE(chooser.list()->item(0)->icon().isNull());
  // The first one is ready to be chosen.
  EXPECT_EQ(chooser.list()->currentItem()->text(), QStringLiteral("Calendar"));
  EXPECT_TRUE(chooser.confirmButton()->isEnabled());

  // Lowercase "mai" finds "Mail", so name matching ignores case, and the current item moves to the
  // one shown row.
  type(chooser, QStringLiteral("mai"));
  EXPECT_EQ(shownNames(chooser), QStringList{QStringLiteral("Mail")});
  EXPECT_EQ(chooser.list()->currentItem()->text(), QStringLiteral("Mail"));
  // This query matches only Editor's identifier, not any name.
  type(chooser, QStringLiteral("org.example.editor"));
  EXPECT_EQ(shownNames(chooser), QStringList{QStringLiteral("Editor")});

  // With no match the empty state replaces the list, and confirm is disabled because nothing can
  // be chosen.
  type(chooser, QStringLiteral("zzqx"));
  EXPECT_TRUE(shownNames(chooser).isEmpty());
  EXPECT_TRUE(chooser.emptyState()->isVisible());
  EXPECT_FALSE(chooser.list()->isVisible());
  EXPECT_FALSE(chooser.confirmButton()->isEnabled());

  // Clearing the query shows all three rows again and enables confirm once more.
  type(chooser, QString());
  EXPECT_EQ(shownNames(chooser).size(), 3);
  EXPECT_TRUE(chooser.confirmButton()->isEnabled());
}

TEST_F(ApplicationChooserTest, AnAppAlreadyRestrictedIsMarkedAndNotOffered) {
  install({QStringLiteral("Calendar"), QStringLiteral("Editor"), QStringLiteral("Mail")});
  Preferences preferences;
  preferences.apps.append(restrictable(QStringLiteral("Calendar")));
  ApplicationChooser& chooser = openChooser(preferences);
  // A restricted row shows its name joined by a middle dot to the translated restricted text.
  const QString marked = QStringLiteral("Calendar · ") + textOf(*model_, TextKey::restricted);
  EXPECT_EQ(shownNames(chooser), (QStringList{marked, QStringLiteral("Editor"), QStringLiteral("Mail")}));
  // The row is disabled, so it can be neither made current nor confirmed.
  EXPECT_FALSE(chooser.list()->item(0)->flags().testFlag(Qt::ItemIsEnabled));
  // The first app that can still be added is the one ready to be chosen.
  EXPECT_EQ(chooser.list()->currentItem()->text(), QStringLiteral("Editor"));

  // Found by its name, but never offered.
  type(chooser, QStringLiteral("calendar"));
  EXPECT_EQ(shownNames(chooser), QStringList{marked});
  // The only row shown is disabled, so confirm stays off.
  EXPECT_FALSE(chooser.confirmButton()->isEnabled());

  // After a language change the mark is shown in the new language.
  model_->setLanguage(QStringLiteral("ko"));
  EXPECT_EQ(chooser.list()->item(0)->text(), QStringLiteral("Calendar · ") + textOf(*model_, TextKey::restricted));
}

TEST_F(ApplicationChooserTest, CancellingChangesNothing) {
  install({QStringLiteral("Editor")});
  ApplicationChooser& chooser = openChooser();
  QTest::keyClick(&chooser, Qt::Key_Escape);
  // Escape removes the chooser at once; events are drained afterwards so that a consent sheet
  // queued by the close would have appeared.
  EXPECT_EQ(page_->chooser(), nullptr);
  fakes::drainEvents();
  EXPECT_EQ(view_->consentSheet(), nullptr);
  EXPECT_FALSE(view_->appCandidate());
  EXPECT_FALSE(model_->alert());
  EXPECT_TRUE(model_->preferences().apps.isEmpty());
}

TEST_F(ApplicationChooserTest, TheChosenAppIsOfferedInTheConsentSheet) {
  install({QStringLiteral("Calendar"), QStringLiteral("Editor")});
  ApplicationChooser& chooser = openChooser();
  // The arrow keys move through the list while the search field has the focus.
  QTest::keyClick(chooser.searchBar()->field(), Qt::Key_Down);
  EXPECT_EQ(chooser.list()->currentItem()->text(), QStringLiteral("Editor"));
  QTest::keyClick(chooser.searchBar()->field(), Qt::Key_Return);
  // The consent sheet appears only after the event loop runs, hence the spin.
  ASSERT_TRUE(fakes::spinUntil([this] { return view_->consentSheet() != nullptr; }));
  EXPECT_EQ(view_->appCandidate(), restrictable(QStringLiteral("Editor")));
  EXPECT_TRUE(view_->consentSheet()->isVisible());
  EXPECT_FALSE(model_->alert());
}

TEST_F(ApplicationChooserTest, ARefusedChoiceShowsTheModelsAlertAndNoConsentSheet) {
  install({QStringLiteral("Editor")});
  // Editor is given as the catalog's own identifier; choosing it is expected to be refused with
  // appUnavailable.
  platform.catalog().setOwnIdentifier(restrictable(QStringLiteral("Editor")).id);
  ApplicationChooser& chooser = openChooser();
  QTest::mouseClick(chooser.confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([this] { return view_->alertBox() != nullptr; }));
  EXPECT_EQ(model_->alert(), TextKey::appUnavailable);
  // Phrase joiners are stripped before comparing, since the alert shows Japanese text.
  EXPECT_EQ(withoutPhraseJoiners(view_->alertBox()->text()), textOf(*model_, TextKey::appUnavailable));
  EXPECT_TRUE(view_->alertBox()->isVisible());
  EXPECT_EQ(view_->consentSheet(), nullptr);
  EXPECT_FALSE(view_->appCandidate());
}

TEST_F(ApplicationChooserTest, ADesktopFileCanBePickedDirectly) {
  const RestrictedApp tool = restrictable(QStringLiteral("Tool"));
  // The desktop file is written at the path restrictable gives, so the candidate picked from it
  // compares equal to tool.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(tool.path).path()));
  QFile file(tool.path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Desktop Entry]\nType=Application\nName=Tool\nExec=/bin/sh\n");
  file.close();

  ApplicationChooser& chooser = openChooser();
  EXPECT_EQ(chooser.fileButton()->text(), textOf(*model_, TextKey::choose) + QStringLiteral("…"));
  QTest::mouseClick(chooser.fileButton(), Qt::LeftButton);
  QFileDialog* dialog = chooser.fileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), textOf(*model_, TextKey::addApp));
  dialog->selectFile(tool.path);
  // Return accepts the selected file; the chooser then closes and the file's app becomes the
  // consent sheet's candidate.
  QTest::keyClick(dialog, Qt::Key_Return);
  ASSERT_TRUE(fakes::spinUntil([this] { return view_->consentSheet() != nullptr; }));
  EXPECT_EQ(view_->appCandidate(), tool);
  EXPECT_EQ(page_->chooser(), nullptr);
}

}  // namespace
}  // namespace corvina
