#pragma once

// The tall screen's wait: when the block carries an extension with a
// screen taller than the display, the Enter wait lets the art be scrolled
// (or scrolls it by itself once), moving the display over text memory with
// the CRT controller's start address and preset row scan, while the prompt
// stays on its row. Text memory holds 102 rows of the art twice over, each
// row at its place in a ring of 102 rows and again 102 rows on, so the
// display's window of the ring is always in one piece; a row is written as
// it comes into that window, where the display does not show it yet. In the
// cells of the art's own font the window holds the display's rows (50 of 8
// lines) and two more, so fonts of 4 lines or more (100 rows) fit the ring.

#include <stdint.h>

namespace core {

// The Enter wait over the tall screen found (keeping a looping song going).
// It ends with the display back at the start of text memory,
// showing the art where Enter left it, for the closing effect.
void runTallScreenPrompt();

}  // namespace core
