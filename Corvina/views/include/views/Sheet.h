#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvina {

class AppModel;
class BusyIndicator;
class TextLabel;

// The base of every sheet: a window-modal dialog of fixed width over the main window.
//
// A sheet builds its form in body() and has one button row: a busy indicator, Cancel (also
// Escape and the window's close button) and the confirm button, which is the default for Return.
// While working, the form is disabled and the sheet refuses to be dismissed by the user; only
// dismiss(), for the presenter, closes it then. Password fields given to clearOnClose() are
// emptied as the sheet closes, and closed() tells the presenter, once, that it has gone.
class Sheet : public QDialog {
  Q_OBJECT

public:
  Sheet(AppModel& model, int width, QWidget* parent);

  // Sizes the sheet to its content and shows it, window-modal.
  void present();
  // Closes the sheet even while it works: the presenter's way, when what it was for has ended.
  void dismiss();

  bool isWorking() const noexcept { return working_; }
  bool hasClosed() const noexcept { return closed_; }

  QPushButton* cancelButton() const noexcept { return cancel_; }
  QPushButton* confirmButton() const noexcept { return confirm_; }

  // Refused while working; Escape and the close button come here.
  void reject() override;
  void done(int result) override;

signals:
  // Once, after the sheet has closed, however it closed.
  void closed();

protected:
  AppModel& model() const noexcept { return model_; }

  // The form, above the button row; disabled as a whole while working.
  QVBoxLayout* body() const noexcept { return body_; }

  // Sets all texts in the current language; called on every language change. A subclass calls
  // it once at the end of its constructor and sets its confirm button's text here.
  virtual void retranslate() = 0;
  // Whether the form may be confirmed now; the confirm button follows it (see refreshConfirm).
  virtual bool canConfirm() const { return true; }
  // The confirm button's action.
  virtual void confirm() = 0;
  // Runs once as the sheet closes, however it closes.
  virtual void closing() {}

  void setWorking(bool working);
  // Shows the text of `busy` beside the indicator while working.
  void setShowsBusyText(bool shows);
  // Call when what canConfirm() depends on has changed.
  void refreshConfirm();
  void clearOnClose(QLineEdit* passwordField);
  // Resizes the sheet to its content, after a line appeared or went away.
  void fitToContent();

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void retranslateButtons();

  static constexpr int kTopOffset = 48;

  AppModel& model_;
  QWidget* form_;
  QVBoxLayout* body_;
  BusyIndicator* busyIndicator_;
  TextLabel* busyText_;
  QPushButton* cancel_;
  QPushButton* confirm_;
  QList<QPointer<QLineEdit>> passwordFields_;
  QPointer<QWidget> focusBeforeWork_;
  bool working_ = false;
  bool showsBusyText_ = false;
  bool closed_ = false;
};

}  // namespace corvina
