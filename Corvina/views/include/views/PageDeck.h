#pragma once

#include "views/Page.h"

#include <QObject>
#include <QPointer>

#include <array>

class QVBoxLayout;
class QWidget;

namespace corvina {

class AppModel;

// The pages of the page column. Each is built the first time it is asked for, so a start pays
// only for the page on screen and a thousand vaults cost nothing until their page is opened.
class PageDeck : public QObject {
  Q_OBJECT

public:
  // The pages go into the column from the index on, in the order of kAllPages.
  PageDeck(AppModel& model, QVBoxLayout& column, int firstIndex, QObject* parent = nullptr);

  // The page, built now if it was not yet.
  QWidget* page(Page page);
  // The page if it was built, else none.
  QWidget* built(Page page) const noexcept { return pages_[static_cast<std::size_t>(page)]; }

  template <class T>
  T* built(Page page) const {
    return qobject_cast<T*>(built(page));
  }

signals:
  // A page was built and placed, hidden; its owner connects to it now.
  void pageBuilt(corvina::Page page);

private:
  QWidget* make(Page page) const;

  AppModel& model_;
  QVBoxLayout& column_;
  int firstIndex_;
  std::array<QPointer<QWidget>, kAllPages.size()> pages_{};
};

}  // namespace corvina
