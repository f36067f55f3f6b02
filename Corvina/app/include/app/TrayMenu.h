#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;

namespace corvina {

class AppModel;

// The tray icon and its menu: open the window, the current alert and the refused applications
// as plain lines while there are any, lock all, and quit.
class TrayMenu : public QObject {
  Q_OBJECT

public:
  explicit TrayMenu(AppModel& model, QObject* parent = nullptr);

  // Puts the icon in the tray; looking the icon up in the desktop theme takes a while.
  void show();

  QSystemTrayIcon& icon() noexcept { return icon_; }
  QMenu& menu() noexcept { return menu_; }

signals:
  void showRequested();
  void quitRequested();
  // Lock all, chosen here, left something open; the alert says what.
  void lockAllFailed();

private:
  void retranslate();
  void render();
  void lockAll();

  AppModel& model_;
  QMenu menu_;
  QSystemTrayIcon icon_;
  QAction* show_ = nullptr;
  QAction* alert_ = nullptr;
  QAction* refused_ = nullptr;
  QAction* lockAll_ = nullptr;
  QAction* quit_ = nullptr;
};

}  // namespace corvina
