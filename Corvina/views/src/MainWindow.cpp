#include "views/MainWindow.h"

#include "views/ContentView.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QAction>
#include <QEvent>
#include <QLocale>
#include <QTimer>

#include <utility>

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

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (std::exchange(painted_, true)) return;
  // Once the whole window is drawn and on screen, not in the middle of drawing it.
  QTimer::singleShot(0, this, &MainWindow::firstPainted);
}

void MainWindow::retranslate() {
  const lockcore::Language language = model_.currentLanguage();
  setLocale(QLocale(fromUtf8(lockcore::rawValue(language))));
  quit_->setText(textOf(language, lockcore::TextKey::quit));
}

}  // namespace corvina
