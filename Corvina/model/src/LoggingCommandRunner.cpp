/*
 * Wraps another CommandRunning and forwards each run unchanged, returning its result or letting
 * its exception pass. Along the way it logs the command's verb, exit status, elapsed milliseconds
 * and standard error. Status 0 is logged at debug level, any other status as a warning, and a
 * thrown std::exception as a warning before it is rethrown.
 */
#include "model/LoggingCommandRunner.h"

#include "logging/Logging.h"

#include <QString>

#include <exception>
#include <filesystem>

namespace corvina {
namespace {

// For example, "/usr/bin/tool" with arguments {"unlock", "x"} gives "unlock", and with no
// arguments gives "tool".
std::string verbOf(const std::string& executable, const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::filesystem::path(executable).filename().string() : arguments.front();
}

}  // namespace

LoggingCommandRunner::LoggingCommandRunner(std::shared_ptr<lockcore::CommandRunning> runner)
    : runner_(std::move(runner)) {}

lockcore::CommandResult LoggingCommandRunner::run(const std::string& executable,
                                                  const std::vector<std::string>& arguments,
                                                  std::optional<std::span<const std::uint8_t>> input,
                                                  std::chrono::milliseconds timeLimit) {
  const std::string verb = verbOf(executable, arguments);
  // The steady clock is used so that changes to the wall clock cannot distort the durations.
  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [started] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };
  try {
    lockcore::CommandResult result = runner_->run(executable, arguments, input, timeLimit);
    // The bytes are decoded as UTF-8, and ssize supplies the signed length that QString expects.
    const QString errorOutput = QString::fromUtf8(result.errorOutput.data(), std::ssize(result.errorOutput));
    if (result.status == 0) {
      qCDebug(tessaryVault).nospace() << "tool " << verb.c_str() << ": status 0 in " << elapsed()
                                      << " ms, standard error " << errorOutput;
    } else {
      qCWarning(tessaryVault).nospace() << "tool " << verb.c_str() << ": status " << result.status << " in "
                                        << elapsed() << " ms, standard error " << errorOutput;
    }
    return result;
  } catch (const std::exception& error) {
    qCWarning(tessaryVault).nospace() << "tool " << verb.c_str() << " failed after " << elapsed()
                                      << " ms: " << error.what();
    // A bare throw rethrows the original exception with its type intact.
    throw;
  }
}

}  // namespace corvina
