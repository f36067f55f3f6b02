#include "app/CorvinaApp.h"

#include "app/AppIcon.h"

#include "views/ContentView.h"
#include "views/ThemedStyle.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <chrono>
#include <optional>
#include <utility>

namespace corvina {
namespace {

// A window never drawn, such as one the window manager starts minimised, must not keep the tray
// away for long.
constexpr std::chrono::seconds kJoinDesktopAtLatest{1};

// Before the first widget: a style set later polishes and lays out every widget once more.
void installThemedStyle() {
  if (!qobject_cast<ThemedStyle*>(QApplication::style())) {
    QApplication::setStyle(new ThemedStyle(QApplication::style()->name()));
  }
}

}  // namespace

CorvinaApp::CorvinaApp(PlatformServices platform, std::optional<std::filesystem::path> storageURL, QObject* parent)
    : QObject(parent),
      notifier_(std::move(platform.notifier)),
      model_(std::move(platform), std::move(storageURL), true),
      locale_(model_),
      window_((installThemedStyle(), model_), standardSheets()),
      tray_(model_),
      notices_(model_, *notifier_, window_, tray_, delegate_) {
  // The tray keeps Tessary running; only a quit that locked everything ends it.
  QGuiApplication::setQuitOnLastWindowClosed(AppDelegate::shouldTerminateAfterLastWindowClosed());
  connect(window_.contentView(), &ContentView::firstShown, this, [this] { delegate_.setModel(&model_); });
  connect(&window_, &MainWindow::quitRequested, this, &CorvinaApp::terminate);
  connect(&tray_, &TrayMenu::quitRequested, this, &CorvinaApp::terminate);
  connect(&tray_, &TrayMenu::showRequested, this, &CorvinaApp::showWindow);
  connect(&delegate_, &AppDelegate::activationRequested, this, &CorvinaApp::showWindow);
  connect(&notices_, &DesktopNotices::showRequested, this, &CorvinaApp::showWindow);
  connect(&notices_, &DesktopNotices::authorizationRequested, this, &CorvinaApp::authorize);
  connect(&model_.appPassword(), &AppPassword::isAppUnlockedChanged, this, [this] {
    if (!model_.appPassword().isAppUnlocked()) return;
    if (std::optional<RestrictedApp> app = std::exchange(pendingAuthorization_, std::nullopt)) {
      model_.restriction().authorizeLaunch(std::move(*app));
    }
  });
  connect(&delegate_, &AppDelegate::terminationDecided, this, [this](bool terminate) {
    if (terminate) quit();
  });
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &CorvinaApp::commitData, Qt::DirectConnection);
}

void CorvinaApp::start(bool background) {
  if (!background) {
    connect(&window_, &MainWindow::firstPainted, this, &CorvinaApp::joinDesktop);
    QTimer::singleShot(kJoinDesktopAtLatest, this, &CorvinaApp::joinDesktop);
    window_.show();
    return;
  }
  joinDesktop();
  // Without the window a whole session may pass: a quit must still lock what is open, such as
  // vaults a previous run left mounted.
  delegate_.setModel(&model_);
}

void CorvinaApp::joinDesktop() {
  if (std::exchange(joinedDesktop_, true)) return;
  QApplication::setWindowIcon(appIcon());
  tray_.show();
}

void CorvinaApp::showWindow() { window_.present(); }

void CorvinaApp::authorize(const RestrictedApp& app) {
  showWindow();
  if (!window_.contentView()->isCovered() && model_.appPassword().credentialStatusLoaded()) {
    model_.restriction().authorizeLaunch(app);
    return;
  }
  // Behind the lock screen the window's own password prompt comes first; the authorization,
  // which asks for the password again, follows once the window is open.
  pendingAuthorization_ = app;
}

void CorvinaApp::quit() {
  emit quitApproved();
  // exit() rather than quit(): quit() would first ask every window to close, and a sheet that
  // is working refuses, which would cancel a quit that has already locked everything.
  QCoreApplication::exit(0);
}

void CorvinaApp::terminate() {
  if (delegate_.shouldTerminate() == AppDelegate::TerminateReply::now) quit();
  // cancel: nothing to do; later: terminationDecided ends the loop if the lock succeeds.
}

void CorvinaApp::commitData(QSessionManager& manager) {
  // The session manager waits only while this handler runs, so the lock is waited for here, in
  // a local event loop: the one place that must wait synchronously.
  if (!manager.allowsInteraction()) {
    terminate();
    return;
  }
  bool approved = false;
  bool decided = false;
  QEventLoop loop;
  // Listening before asking: the answer may come before shouldTerminate() returns.
  connect(&delegate_, &AppDelegate::terminationDecided, &loop, [&](bool answer) {
    approved = answer;
    decided = true;
    loop.quit();
  });
  switch (delegate_.shouldTerminate()) {
  case AppDelegate::TerminateReply::now:
    approved = true;
    quit();
    break;
  case AppDelegate::TerminateReply::cancel: break;
  case AppDelegate::TerminateReply::later:
    if (!decided) loop.exec();
    break;
  }
  if (!approved) manager.cancel();
  manager.release();
}

}  // namespace corvina
