#pragma once

#include "model/RestrictedApp.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace corvina {

class AppModel;
class AppRow;
class ApplicationChooser;
class EmptyState;
class TextLabel;

// The restricted applications: the introduction and its warning, the button that adds an
// application through the chooser and the consent sheet, and one row per application that
// matches the apps search (or the empty state when none does).
class AppsPage : public QWidget {
  Q_OBJECT

public:
  explicit AppsPage(AppModel& model, QWidget* parent = nullptr);

  const QString& query() const noexcept { return query_; }
  void setQuery(const QString& query);
  // The restricted applications that match the query.
  QList<RestrictedApp> filteredApps() const;

  QPushButton* addButton() const noexcept { return add_; }
  EmptyState* emptyState() const noexcept { return empty_; }
  // The rows shown, in list order.
  QList<AppRow*> rows() const;
  // The chooser while it is open.
  ApplicationChooser* chooser() const;

  // Opens the chooser; an application chosen there that the model accepts is announced by
  // candidateChosen, one it refuses leaves the model's alert.
  void pickApp();

signals:
  // An application the model accepted as a candidate: it is added once the person consents.
  void candidateChosen(const corvina::RestrictedApp& candidate);

private:
  void retranslate();
  void renderList();
  void renderActions();
  void chosen(const QString& desktopFilePath);

  AppModel& model_;
  QString query_;
  TextLabel* intro_;
  QPushButton* add_;
  EmptyState* empty_;
  QVBoxLayout* list_;
  QList<AppRow*> rows_;
  QPointer<ApplicationChooser> chooser_;
};

}  // namespace corvina
