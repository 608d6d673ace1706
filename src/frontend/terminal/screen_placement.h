#pragma once

// Where the 80 x 25 screen goes in a terminal of a given size: centred
// when the terminal has room for all of it, else (24 rows) the top 24 rows
// from the terminal's top line.
//
// The rows left out of a 24-row terminal are always the bottom one, row
// 24 (counted from 0), because nothing the player draws for itself is ever
// there: the bouncing prompt goes on the block's prompt row, which the
// player draws only for console rows 1-23 (rows 0-22 here; a prompt-row
// option of 0 or 24 and over means no prompt), and the closing message
// slides along the top row, row 0. What row 24 loses is the art's own last
// line, so the view never needs to move with the action.

#include <optional>

#include "frontend/terminal/text_cells.h"

namespace frontend {

// The smallest terminal the screen is shown in.
constexpr int kFewestTerminalColumns = kTextColumns;
constexpr int kFewestTerminalRows = kTextRows - 1;

struct ScreenPlacement {
    int originRow = 0;  // the terminal line (from 0) the first row shown goes on
    int originColumn = 0;
    int firstRow = 0;  // the screen's first row shown
    int rowCount = kTextRows;
    bool showsWholeScreen() const { return rowCount == kTextRows; }
};

// The placement in a terminal of this size; nullopt when it is too small.
std::optional<ScreenPlacement> placeScreen(int terminalColumns, int terminalRows);

}  // namespace frontend
