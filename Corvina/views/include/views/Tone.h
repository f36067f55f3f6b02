#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace corvina {

// The colour role of a text or symbol; the colour itself follows the palette (light or dark).
// onAccent: labels and symbols on an accent-filled button.
enum class Tone : std::uint8_t { primary, secondary, tertiary, accent, warning, error, onAccent };

QColor toneColor(Tone tone, const QPalette& palette);

}  // namespace corvina
