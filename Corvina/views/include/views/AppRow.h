#pragma once

#include "views/Card.h"

#include "model/RestrictedApp.h"

#include "LockCore/TextKey.h"

#include <QSet>

class QAction;
class QPushButton;
class QToolButton;

namespace corvina {

class AppModel;
class TextLabel;

// One restricted application on the apps page: its icon, name and status, the button that
// authorizes a launch or ends the use session, and a menu to remove it.
class AppRow : public Card {
  Q_OBJECT

public:
  AppRow(AppModel& model, RestrictedApp app, QWidget* parent = nullptr);

  const RestrictedApp& app() const noexcept { return app_; }
  // The status shown: appRefused, sessionActive or restricted.
  lockcore::TextKey status() const;
  // The status of the application with the identifier: a failure to quit shows first.
  static lockcore::TextKey status(const QString& identifier, const QSet<QString>& sessions,
                                  const QSet<QString>& failures);

  QPushButton* authorizeButton() const noexcept { return authorize_; }
  QPushButton* endSessionButton() const noexcept { return endSession_; }
  QToolButton* menuButton() const noexcept { return menu_; }
  QAction* removeAction() const noexcept { return remove_; }

private:
  void retranslate();
  void render();

  AppModel& model_;
  RestrictedApp app_;
  TextLabel* name_;
  TextLabel* status_;
  QPushButton* authorize_;
  QPushButton* endSession_;
  QToolButton* menu_;
  QAction* remove_;
};

}  // namespace corvina
