#pragma once

#include "LockCore/Language.h"
#include "LockCore/TextKey.h"

#include <QString>

#include <string_view>

namespace corvina {

class AppModel;

// The text of the key in the model's current display language, looked up afresh each time.
QString textOf(const AppModel& model, lockcore::TextKey key);
QString textOf(lockcore::Language language, lockcore::TextKey key);

QString fromUtf8(std::string_view text);

// Characters as a person counts them (grapheme clusters), for length limits and counters.
qsizetype characterCount(const QString& text);

}  // namespace corvina
