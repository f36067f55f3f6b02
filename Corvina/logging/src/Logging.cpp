#include "logging/Logging.h"

// Warnings and worse are on by default; debug and info output is turned on per category.
Q_LOGGING_CATEGORY(tessaryVault, "tessary.vault", QtWarningMsg)
Q_LOGGING_CATEGORY(tessaryApps, "tessary.apps", QtWarningMsg)
Q_LOGGING_CATEGORY(tessarySettings, "tessary.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(tessaryPlatform, "tessary.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(tessaryLifecycle, "tessary.lifecycle", QtWarningMsg)
