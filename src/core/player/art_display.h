#pragma once

// How the art is shown when its extension says (version 2): iCE colours
// (attribute bit 7 a bright background, not blink), its own 16 colours in
// the DAC entries the attribute controller shows for colours 0-15, cells 8
// dots wide, and a font of its own height, whose cells make the display
// 400 / height rows (50 of 8 lines). All of it is set where the block's own
// font is loaded: after the opening clear, before the reveal, or inside the
// white flash while the screen is white, so the reveal shows the art as it
// stays. A standard block, and a version 1 extension, change none of it.
//
// A font under 4 lines is not shown: its display would hold more rows than
// the tall screen's ring of 102 (4 lines: 100 rows and the 2 the window
// reaches into), so the art is shown in the block's font as the standard
// block is, its other display fields still applied.

#include <stdint.h>

#include "core/types.h"

namespace core {

constexpr uint8_t kLowestArtFontHeight = 4;

// At start-up: reads the extension when it may say how the art is shown.
void findArtDisplay();

// Whether the art brings a font the display shows.
bool artBringsFont();
// Its font loaded (through a mode set, which brings back the default
// palette and registers), the cells and rows that go with it, the cursor
// hidden.
void loadArtFont();
// iCE colours and 8-dot cells, as the extension asks.
void setArtCells();
// The art's colours in the DAC entries the attribute controller shows for
// colours 0-15, as the extension asks; or into a palette a fade is to reach.
void writeArtColours();
void putArtColours(Palette& palette);

}  // namespace core
