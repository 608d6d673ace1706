#pragma once

// A plain text file as a screen: UTF-8 text, each character shown by its
// code page 437 glyph, light grey on black.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "author/importers/screen_cells.h"

namespace author {

struct TextDrawing {
    ArtCanvas canvas;
    std::size_t lineCount = 0;
    std::size_t widestColumns = 0;  // the widest line's columns
    // The first line wider than the screen (from 1; 0 when none is), its
    // width in columns, and how many lines are wider than the screen.
    std::size_t firstWideLine = 0;
    std::size_t firstWideColumns = 0;
    std::size_t wideLineCount = 0;
};

// Draws `text` line by line from the top-left corner. Lines end at LF, with
// a CR before it dropped; a Ctrl-Z (0x1A) ends the text, as DOS editors end
// their files; a UTF-8 byte-order mark at the start is skipped; a TAB moves
// to the next multiple of 8 columns. The canvas keeps the 80 columns from
// `firstColumn` (from 0); the rest are not drawn but still checked. Refuses text that is not UTF-8
// or holds a character code page 437 has no glyph for, with `error` naming
// its line and column (from 1, counted in characters).
bool drawText(std::span<const uint8_t> text, TextDrawing& drawing, std::string& error, std::size_t firstColumn = 0);

}  // namespace author
