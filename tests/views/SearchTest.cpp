/*
 * Tests the search bar across pages. Each page keeps its own query, and the result count and clear
 * button show only while a query exists. Settings searches match text in every language, language
 * names and vault names. Pages are built lazily, and only the page chosen last is shown when the
 * window appears. showWithVaults seeds Japanese preferences with two vaults and one restricted
 * app; every test types through commitText on the shared search field.
 */
#include "ViewTest.h"

#include "views/SearchBar.h"
#include "views/SearchFilters.h"
#include "views/SettingsPage.h"
#include "views/Texts.h"
#include "views/VaultsPage.h"

#include "LockCore/Language.h"

#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <set>

namespace corvina {
namespace {

using lockcore::Language;
using lockcore::TextKey;

class SearchTest : public ViewTest {
protected:
  ContentView& showWithVaults() {
    Preferences preferences;
    preferences.language = QStringLiteral("ja");
    seedVault(preferences, "Holiday Photos");
    seedVault(preferences, "Tax Returns");
    preferences.apps.append(restrictable(QStringLiteral("Editor")));
    seed(preferences);
    return show();
  }

  // Commits the query through the shared search field, the way a user would, so it goes to
  // whichever page is selected.
  static void type(ContentView& view, const QString& query) { commitText(view.searchBar()->field(), query); }

  QString countText(const ContentView& view) const {
    // Reads the count through the "text" property, so the check does not depend on the widget
    // class used for the count.
    return child<QWidget>(view, QStringLiteral("searchCount"))->property("text").toString();
  }

  // Collects the settings titles whose sections the view reports as matching the current settings
  // query.
  std::set<TextKey> matchingSections(const ContentView& view) const {
    std::set<TextKey> sections;
    for (const TextKey title : kSettingTitles) {
      if (view.settingMatches(title)) sections.insert(title);
    }
    return sections;
  }
};

TEST_F(SearchTest, SettingsSearchMatchesEveryLanguageLanguageNamesAndVaultNames) {
  ContentView& view = showWithVaults();
  view.select(Page::settings);
  ASSERT_EQ(model_->currentLanguage(), Language::japanese);

  // Reads a translation straight from the table, independent of the language currently shown, so
  // queries in other languages can be built.
  const auto translation = [](TextKey key, Language language) {
    return fromUtf8(lockcore::translations(key)[static_cast<std::size_t>(language)]);
  };
  const struct {
    const char* description;
    QString query;
    std::set<TextKey> sections;
  } cases[] = {
      {"a language's own name", fromUtf8(lockcore::displayName(Language::korean)), {TextKey::language}},
      {"a vault's name", QStringLiteral("holiday"), {TextKey::folderPassword}},
      {"a Korean word while Japanese is shown", QStringLiteral("잠자기"), {TextKey::autoLock}},
      {"a Traditional Chinese item label",
       translation(TextKey::fileVault, Language::traditionalChinese),
       {TextKey::security}},
      {"a Japanese title", translation(TextKey::privacy, Language::japanese), {TextKey::privacy}},
      {"nothing known", QStringLiteral("zzqx"), {}},
  };
  for (const auto& [description, query, sections] : cases) {
    SCOPED_TRACE(description);
    type(view, query);
    EXPECT_EQ(view.query(Page::settings), query);
    EXPECT_EQ(matchingSections(view), sections);
    // The count reads "<number> <results label>"; one matching section gives "1 " followed by the
    // label.
    EXPECT_EQ(countText(view),
              QStringLiteral("%1 %2").arg(sections.size()).arg(textOf(*model_, TextKey::searchResults)));
  }
}

TEST_F(SearchTest, ABlankQueryShowsTheCountAndClearButtonAndCountsEverything) {
  ContentView& view = showWithVaults();
  view.select(Page::vaults);
  auto* count = child<QWidget>(view, QStringLiteral("searchCount"));
  auto* clear = child<QToolButton>(view, QStringLiteral("clearSearchButton"));
  EXPECT_FALSE(count->isVisible());
  EXPECT_FALSE(clear->isVisible());

  // A query made of a single space counts as a query: the count and clear button appear, but it
  // filters nothing, so both vaults remain.
  type(view, QStringLiteral(" "));
  EXPECT_TRUE(count->isVisible());
  EXPECT_TRUE(clear->isVisible());
  EXPECT_EQ(view.filteredVaults().size(), 2U);
  EXPECT_EQ(countText(view), QStringLiteral("2 ") + textOf(*model_, TextKey::searchResults));

  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_EQ(view.query(Page::vaults), QString());
  EXPECT_EQ(view.searchBar()->field()->text(), QString());
  EXPECT_FALSE(count->isVisible());
  EXPECT_FALSE(clear->isVisible());
}

TEST_F(SearchTest, EachPageKeepsItsOwnQuery) {
  ContentView& view = showWithVaults();
  view.select(Page::vaults);
  type(view, QStringLiteral("tax"));
  EXPECT_EQ(view.filteredVaults().size(), 1U);
  EXPECT_EQ(view.filteredVaults().front().name, "Tax Returns");

  view.select(Page::apps);
  EXPECT_EQ(view.searchBar()->field()->text(), QString());
  EXPECT_EQ(view.searchBar()->field()->placeholderText(), textOf(*model_, TextKey::searchApps));
  type(view, QStringLiteral("org.example.editor"));
  // The apps query matches the app's identifier as well as its display name.
  EXPECT_EQ(view.filteredApps().size(), 1);

  view.select(Page::vaults);
  EXPECT_EQ(view.searchBar()->field()->text(), QStringLiteral("tax"));
  // Switching back restores that page's text and its own accessible name.
  EXPECT_EQ(view.searchBar()->field()->accessibleName(), textOf(*model_, TextKey::searchVaults));
  EXPECT_EQ(view.query(Page::apps), QStringLiteral("org.example.editor"));
}

TEST_F(SearchTest, ThePageIsToldWhenItsQueryChanges) {
  ContentView& view = showWithVaults();
  view.select(Page::apps);
  std::vector<Page> changed;
  QObject::connect(&view, &ContentView::queryChanged, [&](Page page) { changed.push_back(page); });
  type(view, QStringLiteral("ed"));
  ASSERT_FALSE(changed.empty());
  // Only the last emission is checked, since one commit may notify more than once.
  EXPECT_EQ(changed.back(), Page::apps);
}

// Pages are built when first shown; until then each counts as unsearched, and once built each
// sits in the column in sidebar order, whatever order they were opened in.
TEST_F(SearchTest, APageIsBuiltWhenFirstShownAndCountsAsUnsearchedUntilThen) {
  ContentView& view = showWithVaults();
  EXPECT_TRUE(view.findChildren<VaultsPage*>().isEmpty());
  EXPECT_TRUE(view.findChildren<SettingsPage*>().isEmpty());
  EXPECT_EQ(view.query(Page::vaults), QString());
  EXPECT_EQ(view.filteredVaults().size(), 2U);
  EXPECT_EQ(view.filteredApps().size(), model_->preferences().apps.size());
  // With the settings page not yet built, settings matching still answers, and an empty query
  // matches everything.
  EXPECT_TRUE(view.settingMatches(TextKey::language));

  for (const Page page : {Page::settings, Page::vaults, Page::apps}) {
    view.select(page);
    fakes::drainEvents();
    EXPECT_TRUE(view.page(page)->isVisible());
  }
  // Every page sits in the same layout as the overview page. Indices must rise in kAllPages order,
  // even though the pages were opened as settings, vaults, apps.
  const auto* column = view.page(Page::overview)->parentWidget()->layout();
  ASSERT_NE(column, nullptr);
  int previous = -1;
  for (const Page page : kAllPages) {
    const int index = column->indexOf(view.page(page));
    EXPECT_GT(index, previous) << rawValue(page);
    previous = index;
  }
  EXPECT_EQ(view.findChildren<VaultsPage*>().size(), 1);
}

// Before the window is up a page is left to show with it; whichever pages were chosen meanwhile,
// only the last one shows, and choosing again later still switches.
TEST_F(SearchTest, OnlyThePageChosenLastShowsWithTheWindow) {
  startModel();
  // The view is built by hand rather than through show(), so both selects happen before the window
  // exists.
  ContentView view(*model_, standardSheets());
  view.select(Page::vaults);
  view.select(Page::settings);
  view.resize(1080, 760);
  view.show();
  fakes::drainEvents();
  for (const Page page : kAllPages) EXPECT_EQ(view.page(page)->isVisible(), page == Page::settings) << rawValue(page);

  view.select(Page::overview);
  fakes::drainEvents();
  for (const Page page : kAllPages) EXPECT_EQ(view.page(page)->isVisible(), page == Page::overview) << rawValue(page);
}

}  // namespace
}  // namespace corvina
