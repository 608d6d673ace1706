#pragma once

// The prompt line and the Enter wait: the prompt text bounces left and
// right one column a frame on the prompt row, pulsing between dark grey,
// light grey and white, until the keyboard port reads Enter's make code.

#include <stdint.h>

#include "core/types.h"

namespace core {

extern const ShortString promptText;
// The column the next frame draws at (1-51); the closing message reuses it
// as its slide column.
extern uint8_t promptColumn;
// 1 while the text moves right, 0 while it moves left.
extern uint8_t promptDirection;
// 1 up to 40, then 12 to 40 over and over.
extern uint8_t promptColourCounter;

void runPromptLoop();

}  // namespace core
