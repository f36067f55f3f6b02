/*
 * Looks the icon up in the desktop theme by the application's name, falling back to the bundled
 * SVG resource.
 */
#include "app/AppIcon.h"

#include <QString>

namespace corvina {

QIcon appIcon() {
  return QIcon::fromTheme(QStringLiteral("org.tessary.Tessary"),
                          QIcon(QStringLiteral(":/icons/org.tessary.Tessary.svg")));
}

}  // namespace corvina
