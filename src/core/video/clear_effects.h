#pragma once

// Clear effects: how whatever stands on the screen disappears, before the
// screen image (the opening effect) and after Enter (the closing one).

#include <stdint.h>

namespace core {

enum class ClearKind : uint8_t { Dissolve = 0, FadeOut = 1, ScrollOff = 2, SlideDown = 3, Fold = 4 };

// kind is the effect option's value minus 1; any other kind does nothing.
void runClearEffect(uint8_t kind);

// The closing white flash: fade to white, then to black, clear, and put
// back the palette found.
void closingWhiteFlash();

}  // namespace core
