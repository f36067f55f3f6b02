#pragma once

#include <QObject>

#include <cstdint>

namespace corvina {

class AppModel;

// Decides every quit request: the process may end only once every vault is locked.
//
// shouldTerminate() answers at once or later. "Later" means lock-all is running; its outcome
// arrives through terminationDecided(), true to quit and false to keep running (the alert then
// reads quitFailed and the window is asked to the front through activationRequested()).
class AppDelegate : public QObject {
  Q_OBJECT

public:
  enum class TerminateReply : std::uint8_t { cancel = 0, now = 1, later = 2 };

  explicit AppDelegate(QObject* parent = nullptr);

  // Given when the window content is first shown; until then a quit needs no locking.
  void setModel(AppModel* model) noexcept { model_ = model; }
  AppModel* model() const noexcept { return model_; }

  bool isTerminating() const noexcept { return terminating_; }

  TerminateReply shouldTerminate();

  // Closing the last window never quits.
  static constexpr bool shouldTerminateAfterLastWindowClosed() noexcept { return false; }

signals:
  // The deferred answer to a reply of `later`.
  void terminationDecided(bool terminate);
  // The quit was refused because something stayed open; the alert and the window follow.
  void quitRefused();
  void activationRequested();

private:
  void finishTermination(bool locked);

  AppModel* model_ = nullptr;
  bool terminating_ = false;
};

}  // namespace corvina
