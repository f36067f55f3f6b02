#include "views/MainWindow.h"

#include "views/ContentView.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QAction>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QWindow>

namespace corvina {

MainWindow::MainWindow(AppModel& model, SheetFactory sheets, QWidget* parent)
    : QMainWindow(parent),
      model_(model),
      content_(new ContentView(model, std::move(sheets))),
      quit_(new QAction(this)) {
  setWindowTitle(QStringLiteral("Tessary"));
  setCentralWidget(content_);
  setMinimumSize(900, 650);
  resize(1080, 760);

  // The quit command works from the window and from any sheet over it.
  quit_->setObjectName(QStringLiteral("quitAction"));
  quit_->setShortcut(QKeySequence::Quit);
  quit_->setShortcutContext(Qt::ApplicationShortcut);
  addAction(quit_);
  connect(quit_, &QAction::triggered, this, &MainWindow::quitRequested);

  connect(&model_, &AppModel::languageChanged, this, &MainWindow::retranslate);
  retranslate();
}

void MainWindow::present() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
  content_->offerUnlock();
  content_->bringPresentationsForward();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The window manager may map and activate the window after an alert opened over it (the
  // window was hidden when the alert came), stacking the window on top: the alert comes back
  // above it once the window is active. Queued, so the activation has finished first.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    QMetaObject::invokeMethod(content_, &ContentView::bringPresentationsForward, Qt::QueuedConnection);
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (firstExposureSeen_ || watchingFirstExposure_ || !windowHandle()) return;
  // The native window's exposure, whichever widget covers the window: the lock screen hides
  // this one's own background, which then gets no paint event.
  watchingFirstExposure_ = true;
  windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
    watched->removeEventFilter(this);
    watchingFirstExposure_ = false;
    firstExposureSeen_ = true;
    // The exposure is drawn and sent to the screen before the event loop takes this up.
    QTimer::singleShot(0, this, &MainWindow::firstPainted);
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::retranslate() {
  const lockcore::Language language = model_.currentLanguage();
  setLocale(QLocale(fromUtf8(lockcore::rawValue(language))));
  quit_->setText(textOf(language, lockcore::TextKey::quit));
}

}  // namespace corvina
