#pragma once

// Turns text screens into what a terminal needs to show them: only the
// cells that changed, each with its colours as 24-bit SGR sequences, or the
// nearest of the 256-colour palette for a terminal without 24-bit colour.

#include <cstdint>
#include <optional>
#include <string>

#include "frontend/terminal/text_cells.h"

namespace frontend {

enum class TerminalColours { TrueColour, Palette256 };

// The 256-colour palette index nearest a colour (packed as packRgba): one of
// the 6 x 6 x 6 cube or the 24 greys.
uint8_t nearestPaletteColour(uint32_t colour);

class TerminalPainter {
public:
    TerminalPainter(TerminalColours colours, int originRow, int originColumn);

    // The output that changes the terminal from what it shows to `screen`;
    // everything after invalidate().
    std::string paint(const TextScreen& screen);
    void invalidate() { shown_.reset(); }

private:
    void appendColours(std::string& out, const TextCell& cell);

    TerminalColours colours_;
    int originRow_;
    int originColumn_;
    std::optional<TextScreen> shown_;
};

}  // namespace frontend
