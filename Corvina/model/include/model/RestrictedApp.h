#pragma once

#include "LockCore/Json.h"

#include <QString>

namespace corvina {

// One application under restriction, identified by its desktop file ID.
struct RestrictedApp {
  QString id;    // desktop file ID
  QString name;  // display name
  QString path;  // the .desktop file the user chose

  friend bool operator==(const RestrictedApp&, const RestrictedApp&) = default;
};

lockcore::Json toJson(const RestrictedApp& app);
// All three keys required; unknown keys ignored. Throws lockcore::DecodingError.
RestrictedApp restrictedAppFromJson(const lockcore::Json& json);

}  // namespace corvina
