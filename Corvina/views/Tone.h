#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace corvina {

// The colour role of a text or symbol; the colour itself follows the palette (light or dark).
enum class Tone : std::uint8_t { primary, secondary, tertiary, accent, warning, error };

QColor toneColor(Tone tone, const QPalette& palette);

}  // namespace corvina
