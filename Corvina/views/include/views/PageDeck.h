#pragma once

#include "views/Page.h"
#include "views/PasswordTarget.h"

#include "model/RestrictedApp.h"

#include "LockCore/Vault.h"

#include <QObject>
#include <QPointer>

#include <array>

class QVBoxLayout;
class QWidget;

namespace corvina {

class AppModel;

// The pages of the page column. Each is built the first time it is asked for, so a start pays
// only for the page on screen and a thousand vaults cost nothing until their page is opened.
// The pages' requests reach the owner through the deck's own signals.
class PageDeck : public QObject {
  Q_OBJECT

public:
  // The pages go into the column from the index on, in the order of kAllPages.
  PageDeck(AppModel& model, QVBoxLayout& column, int firstIndex, QObject* parent = nullptr);

  // The page, built now if it was not yet; a page built here stays hidden.
  QWidget* page(Page page);
  // Shows the page, built now if it was not yet, and hides the others.
  void show(Page page);
  // The page if it was built, else none.
  QWidget* built(Page page) const noexcept { return pages_[static_cast<std::size_t>(page)]; }

  template <class T>
  T* built(Page page) const {
    return qobject_cast<T*>(built(page));
  }

signals:
  // What the pages ask of the window, whichever page asks and whenever it was built.
  void createRequested();
  void pageRequested(corvina::Page page);
  void unlockRequested(const lockcore::Vault& vault);
  void removalRequested(const lockcore::Vault& vault);
  void deletionRequested(const lockcore::Vault& vault);
  void candidateChosen(const corvina::RestrictedApp& candidate);
  void passwordEditRequested(const corvina::PasswordTarget& target);

private:
  // The page, its requests passed on, in its place in the column.
  QWidget* insert(Page page);
  QWidget* make(Page page);

  AppModel& model_;
  QVBoxLayout& column_;
  int firstIndex_;
  std::array<QPointer<QWidget>, kAllPages.size()> pages_{};
};

}  // namespace corvina
