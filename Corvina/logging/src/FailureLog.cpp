/*
 * Turns a stored exception into text by rethrowing and catching it locally, then logs it as one
 * warning line, so nothing thrown escapes.
 */
#include "logging/FailureLog.h"

namespace corvina {

QString failureText(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("no error was given");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    return QString::fromUtf8(exception.what());
  } catch (...) {
  }
  return QStringLiteral("an unknown error");
}

void logFailure(LoggingCategory category, const QString& what, const std::exception_ptr& error) {
  qCWarning(category).noquote() << what << "failed:" << failureText(error);
}

}  // namespace corvina
