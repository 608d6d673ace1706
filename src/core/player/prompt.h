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

// The keyboard's data port, and the make code that ends the wait (keypad
// Enter's is the same, after its 0xE0 prefix).
constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint8_t kEnterMakeCode = 0x1C;

// The prompt is drawn on rows 1 to 23; any other row shows none.
constexpr bool promptRowShown(uint8_t row) { return row > 0 && row < 24; }

// The prompt's start: at column 2, moving right, the pulse at its start,
// the cursor hidden.
void beginPrompt();
// One frame's moves: the column for the next frame, and its attribute
// (textAttr).
void bouncePromptColumn();
void stepPromptColour();

void runPromptLoop();

}  // namespace core
