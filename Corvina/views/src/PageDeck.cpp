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
  const auto index = static_cast<std::size_t>(page);
  if (pages_[index]) return pages_[index];
  QWidget* made = make(page);
  made->hide();
  // After the pages built before it that come earlier in the column.
  const auto earlier = std::count_if(pages_.begin(), pages_.begin() + static_cast<std::ptrdiff_t>(index),
                                     [](const QPointer<QWidget>& built) { return !built.isNull(); });
  column_.insertWidget(firstIndex_ + static_cast<int>(earlier), made);
  pages_[index] = made;
  emit pageBuilt(page);
  return made;
}

QWidget* PageDeck::make(Page page) const {
  switch (page) {
  case Page::overview: return new OverviewPage(model_);
  case Page::vaults: return new VaultsPage(model_);
  case Page::apps: return new AppsPage(model_);
  case Page::settings: return new SettingsPage(model_);
  }
  return new OverviewPage(model_);
}

}  // namespace corvina
