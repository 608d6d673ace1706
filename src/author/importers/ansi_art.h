#pragma once

// Drawing ANSI art: text with the escape sequences of DOS's ANSI.SYS (the
// ECMA-48 control sequences it knows) onto a canvas 80 columns wide that
// grows downward without scrolling, as art viewers show it. The canvas keeps
// every row drawn (up to kMostArtRows).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "author/importers/screen_cells.h"

namespace author {

struct AnsiDrawing {
    ArtCanvas canvas;
    // One more than the lowest row a character was drawn on since the last
    // full erase (ESC[2J): the art's height.
    std::size_t rowsUsed = 0;
    // The sequences met that are not drawn, each once, as "ESC[?7h" and the
    // like, in the order met; at most kMaxIgnoredListed of them are kept.
    std::vector<std::string> ignoredSequences;
    std::size_t ignoredSequenceCount = 0;  // all of them, listed or not
};

constexpr std::size_t kMaxIgnoredListed = 8;

// Draws `text` (the art without its SAUCE record) from the top-left corner of
// a blank canvas, light grey on black. A Ctrl-Z (0x1A) ends the art. Every
// byte sequence draws something; none is refused.
//
// Control sequences (ESC [ parameters final): A B C D move the cursor up,
// down, right, left by the parameter (default 1), stopping at the edges
// (there is no bottom edge); H and f go to row;column (from 1, default 1);
// J erases the screen after the cursor (0), before it (1) or all of it and
// homes the cursor (2); K erases the line after the cursor (0), before it
// (1) or all of it (2); s and u save and restore the cursor; m sets the
// graphic rendition. Erasing writes spaces in the current attribute, on the
// canvas's rows (at least the screen's 25; erasing in a line below them
// makes the canvas reach it); a full erase takes the canvas back to 25 rows.
//
// Other bytes: CR goes to column 0; LF to column 0 of the next row (art
// saved with bare LFs means a new line by them); TAB to the next multiple of
// 8 columns without drawing (the start of the next row from column 72 on);
// every other byte, NUL and the other control codes included, is
// a character drawn at the cursor, which then moves right, to the start of
// the next row after column 79. The canvas keeps the 80 columns from
// `firstColumn` (from 0): columns past the art's 80 are blank.
AnsiDrawing drawAnsi(std::span<const uint8_t> text, std::size_t firstColumn = 0);

}  // namespace author
