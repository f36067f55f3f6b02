/*
 * Installs a process-wide Qt message handler for as long as a capture object lives. Each logged
 * message is recorded with its level and category in a mutex-guarded list, then passed on to the
 * handler that was installed before. A single atomic pointer names the capture that receives
 * messages, so only one capture can be active at a time. The constructor sets that pointer before
 * installing the handler, and the destructor restores the previous handler before clearing it.
 * Optional debug categories are switched on through filter rules that the destructor clears, and
 * every query copies the list under the lock before filtering the copy.
 */
#include "fakes/LogCapture.h"

#include <QLoggingCategory>

#include <atomic>

namespace corvina::fakes {
namespace {

// Read by the static handler, which has no object of its own; it is atomic because messages may
// arrive from any thread.
std::atomic<LogCapture*> current{nullptr};

QString levelName(QtMsgType type) {
  switch (type) {
  case QtDebugMsg: return QStringLiteral("debug");
  case QtInfoMsg: return QStringLiteral("info");
  case QtWarningMsg: return QStringLiteral("warning");
  case QtCriticalMsg: return QStringLiteral("critical");
  case QtFatalMsg: return QStringLiteral("fatal");
  }
  return QStringLiteral("unknown");
}

}  // namespace

LogCapture::LogCapture(const QStringList& debugCategories) : filtered_(!debugCategories.isEmpty()) {
  if (filtered_) {
    QStringList rules;
    // Example: {"a.b"} produces the rule "a.b.debug=true"; the rules are joined with newlines into
    // one rules text.
    for (const QString& category : debugCategories) rules.append(category + QStringLiteral(".debug=true"));
    QLoggingCategory::setFilterRules(rules.join(QLatin1Char('\n')));
  }
  current.store(this);
  previous_ = qInstallMessageHandler(&LogCapture::record);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previous_);
  current.store(nullptr);
  if (filtered_) QLoggingCategory::setFilterRules(QString());
}

void LogCapture::record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogCapture* capture = current.load();
  // A message that arrives after the destructor has cleared the pointer is dropped rather than
  // recorded.
  if (capture == nullptr) return;
  {
    const std::lock_guard lock(capture->mutex_);
    capture->entries_.push_back(
        Entry{.type = type, .category = QString::fromUtf8(context.category), .message = message});
  }
  // Forwarding happens after the lock is released, so the previous handler runs without holding
  // the capture's mutex.
  if (capture->previous_ != nullptr) capture->previous_(type, context, message);
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

QStringList LogCapture::warnings(const QString& category) const {
  QStringList messages;
  for (const Entry& entry : entries()) {
    const bool serious = entry.type == QtWarningMsg || entry.type == QtCriticalMsg || entry.type == QtFatalMsg;
    if (serious && entry.category == category) messages.append(entry.message);
  }
  return messages;
}

bool LogCapture::anyContains(const QString& text) const {
  for (const Entry& entry : entries()) {
    if (entry.message.contains(text)) return true;
  }
  return false;
}

QStringList LogCapture::lines(const QString& category) const {
  QStringList lines;
  for (const Entry& entry : entries()) {
    if (entry.category == category) lines.append(levelName(entry.type) + QStringLiteral(": ") + entry.message);
  }
  return lines;
}

}  // namespace corvina::fakes
