#pragma once

// A plain text file as a screen, light grey on black: UTF-8 text, each
// character shown by its code page 437 glyph, or code page 437 text (the
// scene's .ASC, .NFO and .DIZ), each byte a glyph.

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
    // For text that is not UTF-8 (drawTextOrCp437): where its first byte
    // that is not UTF-8 is, from 1; 0 for text that is.
    std::size_t notUtf8Line = 0;
    std::size_t notUtf8Column = 0;
};

// Draws `text` line by line from the top-left corner. Lines end at LF, with
// a CR before it dropped; a Ctrl-Z (0x1A) ends the text, as DOS editors end
// their files; a UTF-8 byte-order mark at the start is skipped; a TAB moves
// to the next multiple of 8 columns. The canvas keeps the 80 columns from
// `firstColumn` (from 0); the rest are not drawn but still checked. Refuses text that is not UTF-8
// or holds a character code page 437 has no glyph for, with `error` naming
// its line and column (from 1, counted in characters).
bool drawText(std::span<const uint8_t> text, TextDrawing& drawing, std::string& error, std::size_t firstColumn = 0);

// Draws code page 437 text from the top-left corner, each byte the glyph
// of its code (the control codes' pictures too), except: CR, LF and CR LF
// each end a line (a lone CR as old Macintosh files end theirs; ansilove
// takes it for a return to column 0); a TAB moves to the next multiple of 8
// columns; a Ctrl-Z (0x1A) ends the text. A line wraps at column 80 onto
// the next row, as ansilove draws .ASC files: nothing is cut; a line of
// exactly 80 columns takes one row (its line break adds no blank row under
// it, where ansilove's does). Never refuses: every byte is a glyph.
void drawCp437Text(std::span<const uint8_t> text, TextDrawing& drawing, std::size_t firstColumn = 0);

// UTF-8 text as drawText draws it; text that is not UTF-8 as code page 437
// (drawCp437Text), with the place of its first byte that is not UTF-8 in
// `drawing`. Refuses only UTF-8 text with a character code page 437 has no
// glyph for.
bool drawTextOrCp437(std::span<const uint8_t> text, TextDrawing& drawing, std::string& error,
                     std::size_t firstColumn = 0);

}  // namespace author
