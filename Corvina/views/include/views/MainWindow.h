#pragma once

#include <QMainWindow>

class QAction;

namespace corvina {

class AppModel;
class ContentView;
struct SheetFactory;

// The one main window: "Tessary", 1080 × 760 at first, never smaller than 900 × 650. Closing it
// only hides it; quitting is the application's business, asked for through quitRequested().
class MainWindow : public QMainWindow {
  Q_OBJECT

public:
  MainWindow(AppModel& model, SheetFactory sheets, QWidget* parent = nullptr);

  ContentView* contentView() const noexcept { return content_; }
  QAction* quitAction() const noexcept { return quit_; }

  // Shows the window in front, restored if it was minimised.
  void present();

signals:
  void quitRequested();
  // The window was drawn for the first time: what it does not show can start now.
  void firstPainted();

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void retranslate();

  AppModel& model_;
  ContentView* content_;
  QAction* quit_;
  bool watchingFirstExposure_ = false;
  bool firstExposureSeen_ = false;
};

}  // namespace corvina
