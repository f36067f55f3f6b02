/*
 * Checks three security items on a worker one after another and stores each verdict in security_
 * as soon as it arrives, with checkingSecurity_ true for the whole run. A failure, or any answer
 * other than enabled, disabled or unavailable, is shown as unavailable.
 */
#include "model/AppModel.h"

#include "model/LifetimeBound.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include <array>

namespace corvina {

using lockcore::TextKey;

namespace {

constexpr std::array kSecurityItems{TextKey::fileVault, TextKey::gatekeeper, TextKey::sip};

bool isVerdict(TextKey key) noexcept {
  return key == TextKey::enabled || key == TextKey::disabled || key == TextKey::unavailable;
}

}  // namespace

QCoro::Task<> AppModel::inspectSecurity() {
  // A run already in progress makes a second call return at once.
  if (checkingSecurity()) co_return;
  checkingSecurity_.set(true);
  // One after another, each verdict shown as soon as it is known.
  for (const TextKey item : kSecurityItems) {
    TextKey verdict = TextKey::unavailable;
    const auto inspect = [probe = securityProbe_, item] { return probe->inspect(item); };
    try {
      verdict = co_await onWorker(this, inspect);
    } catch (...) {
      const QString what = QStringLiteral("inspecting %1").arg(QString::fromUtf8(lockcore::rawValue(item)));
      logFailure(tessaryPlatform, what, std::current_exception());
      verdict = TextKey::unavailable;
    }
    const TextKey shown = isVerdict(verdict) ? verdict : TextKey::unavailable;
    security_.update([&](std::map<TextKey, TextKey>& verdicts) { verdicts[item] = shown; });
  }
  checkingSecurity_.set(false);
}

// False when no securitySettings is provided or it reports itself unavailable.
bool AppModel::canOpenSecuritySettings() const {
  return platform_.securitySettings && platform_.securitySettings->available();
}

void AppModel::openSecuritySettings() {
  if (canOpenSecuritySettings()) platform_.securitySettings->open();
}

}  // namespace corvina
