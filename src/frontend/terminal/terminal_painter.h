#pragma once

// Turns text screens into what a terminal needs to show them: only the
// cells that changed, each with its colours in the terminal's terms (24-bit
// SGR sequences, the nearest of the 256-colour palette or of the 16 ANSI
// colours), or the characters alone for a terminal without colour.

#include <cstdint>
#include <optional>
#include <string>

#include "frontend/terminal/palette_colours.h"
#include "frontend/terminal/screen_placement.h"
#include "frontend/terminal/terminal_colours.h"
#include "frontend/terminal/text_cells.h"

namespace frontend {

class TerminalPainter {
public:
    // The rows of the screen that `placement` shows, where it puts them.
    TerminalPainter(TerminalColours colours, const ScreenPlacement& placement);
    // The whole screen with its top left corner there.
    TerminalPainter(TerminalColours colours, int originRow, int originColumn);

    // The output that changes the terminal from what it shows to `screen`;
    // everything after invalidate().
    std::string paint(const TextScreen& screen);
    void invalidate() { shown_.reset(); }

private:
    // The cell as the terminal shows it: its colours as the terminal names
    // them, and without colour a space where the character would not show.
    TextCell drawnCell(const TextCell& cell) const;
    void appendColours(std::string& out, const TextCell& drawn) const;

    TerminalColours colours_;
    ScreenPlacement placement_;
    std::optional<TextScreen> shown_;  // drawn cells, for the rows shown
};

}  // namespace frontend
