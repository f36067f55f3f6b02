#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <csignal>

namespace corvina {

// Turns SIGTERM, SIGINT and SIGHUP into quitRequested() on the main thread. The handler only
// writes the signal's number to a socket pair; the event loop reads it there. One instance at a
// time; it restores the previous handlers when it goes.
class QuitSignals : public QObject {
  Q_OBJECT

public:
  static constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

signals:
  void quitRequested(int signal);

private:
  void drain();

  std::array<int, 2> sockets_{-1, -1};
  std::array<struct sigaction, kSignals.size()> previous_{};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvina
