/*
 * Installs process-wide exit, fatal-message and terminate handlers that all lead to the installed
 * FinalLock's run() and then hand control on to the handlers that were there before. The handlers
 * reach the lock and those earlier handlers through shared atomics, which the constructor fills
 * and the destructor restores or clears.
 */
#include "app/ProcessEndHooks.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace corvina {
namespace {

// What the process-wide handlers reach; plain atomics, as they may run on any thread.
std::atomic<FinalLock*> installedLock{nullptr};
std::atomic<QtMessageHandler> forwardMessage{nullptr};
std::atomic<std::terminate_handler> forwardTerminate{nullptr};

// Does nothing once the hooks are gone, which is how the exit handler, never unregistered, falls
// silent.
void runInstalledLock() {
  if (FinalLock* lock = installedLock.load()) lock->run();
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (const QtMessageHandler forward = forwardMessage.load()) {
    forward(type, context, message);
  } else {
    // With no earlier handler, the formatted message goes to standard error.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
  // Qt aborts as soon as this returns.
  if (type == QtFatalMsg) runInstalledLock();
}

[[noreturn]] void handleTerminate() {
  if (const std::exception_ptr error = std::current_exception()) {
    qCCritical(tessaryLifecycle).noquote() << "ending on an exception nobody caught:" << failureText(error);
  }
  runInstalledLock();
  // The lock runs before the earlier handler, which may itself end the process; abort covers one
  // that returns.
  if (const std::terminate_handler forward = forwardTerminate.load()) forward();
  std::abort();
}

}  // namespace

ProcessEndHooks::ProcessEndHooks(FinalLock& lock) {
  // Made now, so that the categories outlive the exit handler registered after them.
  for (const LoggingCategory category :
       {tessaryVault, tessaryApps, tessarySettings, tessaryPlatform, tessaryLifecycle}) {
    category();
  }
  static std::once_flag registered;
  // Registered once per process, as atexit cannot be undone; later instances reach it through
  // installedLock.
  std::call_once(registered, [] { std::atexit(runInstalledLock); });
  installedLock.store(&lock);
  previousMessageHandler_ = qInstallMessageHandler(handleMessage);
  forwardMessage.store(previousMessageHandler_);
  previousTerminateHandler_ = std::set_terminate(handleTerminate);
  forwardTerminate.store(previousTerminateHandler_);
}

ProcessEndHooks::~ProcessEndHooks() {
  std::set_terminate(previousTerminateHandler_);
  qInstallMessageHandler(previousMessageHandler_);
  installedLock.store(nullptr);
}

}  // namespace corvina
