#include "fakes/LogCapture.h"

#include <atomic>

namespace corvina::fakes {
namespace {

std::atomic<LogCapture*> current{nullptr};

}  // namespace

LogCapture::LogCapture() {
  current.store(this);
  previous_ = qInstallMessageHandler(&LogCapture::record);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previous_);
  current.store(nullptr);
}

void LogCapture::record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  LogCapture* capture = current.load();
  if (capture == nullptr) return;
  {
    const std::lock_guard lock(capture->mutex_);
    capture->entries_.push_back(
        Entry{.type = type, .category = QString::fromUtf8(context.category), .message = message});
  }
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

}  // namespace corvina::fakes
