#pragma once

#include "views/Sheet.h"

#include <QFileDialog>
#include <QPointer>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

class QListWidget;
class QListWidgetItem;
class QStackedWidget;

namespace corvina {

class EmptyState;
class SearchBar;
class SheetTitle;

// Lets the person choose an application to restrict: the installed applications with their
// icons and names, searchable, or any desktop file picked in a file dialog. The list fills in
// once the model has read the installed applications. It closes accepted with chosenPath() set;
// what the model makes of the choice is the presenter's business.
class ApplicationChooser final : public Sheet {
  Q_OBJECT

public:
  ApplicationChooser(AppModel& model, QWidget* parent);

  // The desktop file chosen; empty until the chooser was accepted.
  const QString& chosenPath() const noexcept { return chosenPath_; }

  SearchBar* searchBar() const noexcept { return search_; }
  QListWidget* list() const noexcept { return list_; }
  EmptyState* emptyState() const noexcept { return empty_; }
  QPushButton* fileButton() const noexcept { return fileButton_; }
  // The file dialog while it is open.
  QFileDialog* fileDialog() const { return fileDialog_; }

protected:
  void retranslate() override;
  bool canConfirm() const override;
  void confirm() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QCoro::Task<> fill();
  void filter(const QString& query);
  // Names the already restricted apps in the current language.
  void markRestricted();
  void pickFile();
  void choose(const QString& desktopFilePath);

  SheetTitle* title_;
  SearchBar* search_;
  QListWidget* list_;
  EmptyState* empty_;
  QStackedWidget* results_;
  QPushButton* fileButton_;
  QPointer<QFileDialog> fileDialog_;
  QString chosenPath_;
};

}  // namespace corvina
