/*
 * Computes the placement from the terminal's size alone, keeping no state between calls.
 */
#include "frontend/terminal/screen_placement.h"

namespace frontend {

std::optional<ScreenPlacement> placeScreen(int terminalColumns, int terminalRows) {
    if (terminalColumns < kFewestTerminalColumns || terminalRows < kFewestTerminalRows) {
        return std::nullopt;
    }
    ScreenPlacement placement;
    // An odd spare column falls on the right: 83 columns give 1.
    placement.originColumn = (terminalColumns - kTextColumns) / 2;
    if (terminalRows >= kTextRows) {
        placement.originRow = (terminalRows - kTextRows) / 2;
        return placement;
    }
    // Only exactly 24 rows get here; originRow and firstRow stay 0.
    placement.rowCount = kFewestTerminalRows;
    return placement;
}

}  // namespace frontend
