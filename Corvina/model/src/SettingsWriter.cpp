/*
 * Writes settings bytes on a thread pool, one write at a time. A write requested while another
 * runs replaces any pending bytes, so at most the newest content waits and intermediate versions
 * are skipped. Results come out as `written`, and `drained` follows once nothing is running or
 * waiting.
 */
#include "model/SettingsWriter.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/AtomicFile.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace corvina {
namespace {

// Any failure is logged and turned into false, so no exception reaches the thread pool.
bool writeSettings(const std::filesystem::path& file, const std::string& bytes) noexcept {
  try {
    lockcore::createPrivateDirectories(file.parent_path());
    lockcore::writeFileAtomically(file, bytes);
    return true;
  } catch (...) {
    logFailure(tessarySettings, QStringLiteral("saving %1").arg(QString::fromStdString(file.string())),
               std::current_exception());
    return false;
  }
}

}  // namespace

SettingsWriter::SettingsWriter(std::filesystem::path file, QObject* parent) : QObject(parent), file_(std::move(file)) {}

// With content still waiting, a final write is queued that first waits for the running one. The
// write is not awaited here.
SettingsWriter::~SettingsWriter() {
  if (!waiting_) return;
  // Keep the order: the waiting content goes to disk after the running write, never before it.
  (void)QtConcurrent::run([file = file_, bytes = std::move(*waiting_), running = running_]() mutable {
    if (running) running->waitForFinished();
    writeSettings(file, bytes);
  });
}

void SettingsWriter::write(std::string bytes) {
  // Bytes that are still waiting are replaced by the newer ones.
  waiting_ = std::move(bytes);
  if (!running_) startWaiting();
}

void SettingsWriter::startWaiting() {
  running_ = QtConcurrent::run([file = file_, bytes = std::move(*waiting_)] { return writeSettings(file, bytes); });
  waiting_.reset();
  auto* watcher = new QFutureWatcher<bool>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    watcher->deleteLater();
    // The next write starts before `written` is emitted, so a handler calling idle sees the queued
    // work.
    const bool ok = running_->result();
    running_.reset();
    if (waiting_) startWaiting();
    emit written(ok);
    // `drained` is emitted only when no newer write was waiting.
    if (idle()) emit drained();
  });
  watcher->setFuture(*running_);
}

}  // namespace corvina
