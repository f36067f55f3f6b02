/*
 * Builds pages lazily and inserts each into a shared column layout, keeping them in Page order
 * after firstIndex. page() builds a page without showing it. show() hides every other built page
 * and then shows the chosen one. make() connects each page's signals to the deck's own, so the
 * owner connects only to the deck. Built pages are tracked in pages_, indexed by the Page value.
 */
#include "views/PageDeck.h"

#include "views/AppsPage.h"
#include "views/OverviewPage.h"
#include "views/SettingsPage.h"
#include "views/VaultsPage.h"

#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

PageDeck::PageDeck(AppModel& model, QVBoxLayout& column, int firstIndex, QObject* parent)
    : QObject(parent), model_(model), column_(column), firstIndex_(firstIndex) {}

QWidget* PageDeck::page(Page page) {
  // A page that has not been asked for before is built now and hidden, so asking for it does not
  // change which page is shown.
  if (QWidget* existing = built(page)) return existing;
  QWidget* made = insert(page);
  made->hide();
  return made;
}

void PageDeck::show(Page page) {
  for (const Page each : kAllPages) {
    if (QWidget* other = built(each); other && each != page) other->hide();
  }
  QWidget* shown = built(page);
  if (!shown) {
    shown = insert(page);
    // Before the window is up, a new page is left to show with it: shown now, it would be laid
    // out once more, for a width it does not have yet.
    if (!column_.parentWidget()->isVisible()) return;
  }
  shown->show();
}

QWidget* PageDeck::insert(Page page) {
  const auto index = static_cast<std::size_t>(page);
  QWidget* made = make(page);
  // After the pages built before it that come earlier in the column.
  const auto earlier = std::count_if(pages_.begin(), pages_.begin() + static_cast<std::ptrdiff_t>(index),
                                     [](const QPointer<QWidget>& built) { return !built.isNull(); });
  // Example: overview and settings are built and apps is requested (index 2). One built page comes
  // before it, so apps is inserted at firstIndex_ + 1, between overview and settings.
  column_.insertWidget(firstIndex_ + static_cast<int>(earlier), made);
  // pages_ holds QPointers, so a page destroyed elsewhere reads as null and no longer counts as
  // built in the count above.
  pages_[index] = made;
  return made;
}

QWidget* PageDeck::make(Page page) {
  switch (page) {
  case Page::overview: {
    auto* overview = new OverviewPage(model_);
    connect(overview, &OverviewPage::createRequested, this, &PageDeck::createRequested);
    connect(overview, &OverviewPage::pageRequested, this, &PageDeck::pageRequested);
    return overview;
  }
  case Page::vaults: {
    auto* vaults = new VaultsPage(model_);
    connect(vaults, &VaultsPage::createRequested, this, &PageDeck::createRequested);
    connect(vaults, &VaultsPage::unlockRequested, this, &PageDeck::unlockRequested);
    connect(vaults, &VaultsPage::removalRequested, this, &PageDeck::removalRequested);
    connect(vaults, &VaultsPage::deletionRequested, this, &PageDeck::deletionRequested);
    return vaults;
  }
  case Page::apps: {
    auto* apps = new AppsPage(model_);
    connect(apps, &AppsPage::candidateChosen, this, &PageDeck::candidateChosen);
    return apps;
  }
  // Settings is built after the switch, which also gives the function a return for any value
  // outside the listed cases.
  case Page::settings: break;
  }
  auto* settings = new SettingsPage(model_);
  connect(settings, &SettingsPage::createRequested, this, &PageDeck::createRequested);
  connect(settings, &SettingsPage::passwordEditRequested, this, &PageDeck::passwordEditRequested);
  return settings;
}

}  // namespace corvina
