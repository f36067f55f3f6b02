#pragma once

#include "views/Tone.h"

#include <QIcon>

#include <cstdint>
#include <string_view>

namespace corvina {

// The symbols the window draws, named after their symbol names ("lock.shield" is lockShield).
enum class Symbol : std::uint8_t {
  app,
  appBadge,
  appBadgeCheckmark,
  arrowClockwise,
  arrowUpRight,
  ellipsis,
  exclamationmarkShield,
  exclamationmarkTriangle,
  externaldriveBadgePersonCrop,
  infoCircle,
  keyHorizontal,
  lockAppDashed,
  lockFill,
  lockOpen,
  lockOpenFill,
  lockShield,
  lockShieldFill,
  lockSquare,
  lockSquareStack,
  magnifyingglass,
  plus,
  questionmarkCircle,
  sliderHorizontal3,
  squareGrid2x2,
  trash,
  xmarkCircleFill,
};

// The symbol's name, e.g. "lock.shield".
std::string_view symbolName(Symbol symbol) noexcept;

// The freedesktop icon name drawn for the symbol, e.g. "security-high-symbolic"; empty for a
// symbol that is always drawn from the bundled set.
std::string_view themeIconName(Symbol symbol) noexcept;

// The symbol in the colour of a tone: from the icon theme when it has the icon, else the drawing
// bundled with the program. The colour is taken from the application palette each time the icon
// is drawn, so it follows a change between light and dark. Disabled, it is drawn faded.
QIcon symbolIcon(Symbol symbol, Tone tone);

}  // namespace corvina
