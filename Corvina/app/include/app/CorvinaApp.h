#pragma once

#include "AppDelegate.h"
#include "DesktopNotices.h"
#include "TrayMenu.h"

#include "model/AppModel.h"
#include "views/LocaleBinding.h"
#include "views/MainWindow.h"

#include <QObject>

#include <filesystem>
#include <optional>

class QSessionManager;

namespace corvina {

// The application: the one model, handed to the window, the tray and the delegate, and the
// one way to quit, terminate(), which every quit path takes.
class CorvinaApp : public QObject {
  Q_OBJECT

public:
  // storageURL: the settings file; absent for the usual place.
  explicit CorvinaApp(PlatformServices platform, std::optional<std::filesystem::path> storageURL = std::nullopt,
                      QObject* parent = nullptr);

  // Opens the main window, or in the background only the tray: the window opens when asked for,
  // behind the lock screen when an app password is set, as at any start.
  void start(bool background = false);

  // A request to quit: the delegate decides, and the event loop ends only when it agrees.
  void terminate();
  // Brings the one window back to the front.
  void showWindow();

  AppModel& model() noexcept { return model_; }
  AppDelegate& delegate() noexcept { return delegate_; }
  MainWindow& window() noexcept { return window_; }
  TrayMenu& tray() noexcept { return tray_; }
  DesktopNotices& notices() noexcept { return notices_; }

signals:
  // A quit was decided and the event loop ends next: every vault was locked, or the window
  // content was never shown and there was nothing to lock.
  void quitApproved();

private:
  // The tray and the window icon: they follow the window's first paint, or come at once
  // without a window.
  void joinDesktop();
  void quit();
  void commitData(QSessionManager& manager);
  // Brings the window and asks for the app password to launch the application under a session.
  void authorize(const RestrictedApp& app);

  // Taken from the platform before the model takes the rest.
  std::unique_ptr<Notifier> notifier_;
  // Declared early, so it is destroyed late: the window's sheets still answer it as they go.
  AppModel model_;
  LocaleBinding locale_;
  AppDelegate delegate_;
  MainWindow window_;
  TrayMenu tray_;
  DesktopNotices notices_;
  std::optional<RestrictedApp> pendingAuthorization_;  // asked for while the window was locked
  bool joinedDesktop_ = false;
};

}  // namespace corvina
