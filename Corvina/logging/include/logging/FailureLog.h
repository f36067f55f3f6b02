#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace corvina {

// A category as Q_DECLARE_LOGGING_CATEGORY declares it, for example tessaryVault.
using LoggingCategory = const QLoggingCategory& (*)();

// The text of what was thrown: a std::exception's own message, else a fixed text. None of the
// project's exceptions carries a password or the bytes written to a tool.
QString failureText(const std::exception_ptr& error);

// Logs "<what> failed: <failureText>" as a warning of the category, so each swallowed failure
// leaves one line saying what was being done and why it did not work.
void logFailure(LoggingCategory category, const QString& what, const std::exception_ptr& error);

}  // namespace corvina
