#pragma once

#include <QLoggingCategory>

// One category per area, so a person diagnosing a failure can turn on just the part they need,
// for example QT_LOGGING_RULES="tessary.vault.debug=true". No message ever carries a password,
// its length or the bytes written to a tool.
Q_DECLARE_LOGGING_CATEGORY(tessaryVault)      // vault operations and tool runs
Q_DECLARE_LOGGING_CATEGORY(tessaryApps)       // app restriction and launch authentication
Q_DECLARE_LOGGING_CATEGORY(tessarySettings)   // the settings and app-password files
Q_DECLARE_LOGGING_CATEGORY(tessaryPlatform)   // the desktop: processes, windows, buses, idle time
Q_DECLARE_LOGGING_CATEGORY(tessaryLifecycle)  // start-up, quitting and the end of the process
