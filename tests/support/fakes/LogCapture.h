#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <vector>

namespace corvina::fakes {

// Keeps every message logged while it lives, from any thread, and passes each one on as before.
// One at a time.
class LogCapture {
public:
  struct Entry {
    QtMsgType type;
    QString category;
    QString message;
  };

  // debugCategories: categories whose debug output is turned on while the capture lives.
  explicit LogCapture(const QStringList& debugCategories = {});
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> entries() const;
  // The messages of the category logged as warnings or worse.
  QStringList warnings(const QString& category) const;
  // Whether any message, of any category and level, holds the text.
  bool anyContains(const QString& text) const;
  // The messages of the category in order, each as "<level>: <message>", the level being
  // debug, info, warning, critical or fatal.
  QStringList lines(const QString& category) const;

private:
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  QtMessageHandler previous_;
  bool filtered_;
};

}  // namespace corvina::fakes
