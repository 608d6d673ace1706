#pragma once

// The colours a terminal with a palette can show, and the nearest of them
// to each colour of the emulated screen: the 256-colour palette's colour
// cube and greys, and the 16 ANSI colours.

#include <cstdint>

namespace frontend {

// The 256-colour palette index nearest a colour (packed as packRgba): one of
// the 6 x 6 x 6 cube or the 24 greys. The first 16 entries are left out:
// each terminal has colours of its own there.
uint8_t nearestPaletteColour(uint32_t colour);

// The ANSI colour number (0-7 the normal colours in SGR order, 8-15 their
// bright forms) nearest a colour (packed as packRgba), the ANSI colours
// taken at the VGA's own values: the default palette's 16 colours each find
// their own ANSI colour.
uint8_t nearestAnsiColour(uint32_t colour);

}  // namespace frontend
