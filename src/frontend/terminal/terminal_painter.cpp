/*
 * Compares each cell of a text screen with what was last sent to the terminal and returns the
 * cursor moves, colour changes and UTF-8 characters for those that differ. A cell is first reduced
 * to the terminal's own colour terms, and that reduced form is what gets compared and remembered,
 * so two source colours that fall on the same terminal colour cause no output. The memory is
 * updated while the string is built, so a caller that drops a returned string has to invalidate
 * before the next paint.
 */
#include "frontend/terminal/terminal_painter.h"

#include "common/cp437.h"

namespace frontend {

namespace {

void appendNumber(std::string& out, uint32_t value) { out += std::to_string(value); }

// "R;G;B" of a packed colour, for a 24-bit SGR parameter.
void appendRgb(std::string& out, uint32_t colour) {
    // Red is in the lowest byte, so 0x0000AAFF comes out as "255;170;0".
    appendNumber(out, colour & 0xFF);
    out += ';';
    appendNumber(out, (colour >> 8) & 0xFF);
    out += ';';
    appendNumber(out, (colour >> 16) & 0xFF);
}

// SGR 30-37 and 40-47 set the eight normal ANSI colours, 90-97 and 100-107
// their bright forms.
uint32_t ansiForegroundParameter(uint32_t ansiColour) { return ansiColour < 8 ? 30 + ansiColour : 82 + ansiColour; }
uint32_t ansiBackgroundParameter(uint32_t ansiColour) { return ansiColour < 8 ? 40 + ansiColour : 92 + ansiColour; }

}  // namespace

TerminalPainter::TerminalPainter(TerminalColours colours, const ScreenPlacement& placement)
    : colours_(colours), placement_(placement) {}

TerminalPainter::TerminalPainter(TerminalColours colours, int originRow, int originColumn)
    : TerminalPainter(colours, ScreenPlacement{originRow, originColumn, 0, kTextRows}) {}

// The result's colour fields hold packed colours, palette numbers or ANSI numbers depending on
// colours_, so they only make sense to appendColours in the same mode.
TextCell TerminalPainter::drawnCell(const TextCell& cell) const {
    switch (colours_) {
    case TerminalColours::TrueColour: return cell;
    case TerminalColours::Palette256:
        return {cell.character, nearestPaletteColour(cell.foreground), nearestPaletteColour(cell.background)};
    case TerminalColours::Ansi16:
        return {cell.character, nearestAnsiColour(cell.foreground), nearestAnsiColour(cell.background)};
    case TerminalColours::None:
        // A character in its own background's colour does not show (a
        // blinking one in its off phase, a screen faded to black), so
        // without colours to hide it the cell is a space.
        return {cell.foreground == cell.background ? U' ' : cell.character, 0, 0};
    }
    return cell;
}

void TerminalPainter::appendColours(std::string& out, const TextCell& drawn) const {
    switch (colours_) {
    case TerminalColours::TrueColour:
        out += "\x1b[38;2;";
        appendRgb(out, drawn.foreground);
        out += ";48;2;";
        appendRgb(out, drawn.background);
        out += 'm';
        return;
    case TerminalColours::Palette256:
        out += "\x1b[38;5;";
        appendNumber(out, drawn.foreground);
        out += ";48;5;";
        appendNumber(out, drawn.background);
        out += 'm';
        return;
    case TerminalColours::Ansi16:
        out += "\x1b[";
        appendNumber(out, ansiForegroundParameter(drawn.foreground));
        out += ';';
        appendNumber(out, ansiBackgroundParameter(drawn.background));
        out += 'm';
        return;
    case TerminalColours::None: return;  // the terminal's own colours stay
    }
}

std::string TerminalPainter::paint(const TextScreen& screen) {
    std::string out;
    // Empty at the start of each call, so the first changed cell sets its colours whatever state
    // the terminal was left in.
    std::optional<TextCell> pen;  // the colours last set
    // No cell is at -1, so the first changed cell always gets a cursor move.
    int cursorRow = -1;
    int cursorColumn = -1;
    const bool anyShown = shown_.has_value();
    if (!anyShown) {
        // These are default cells, not what the terminal shows; anyShown was read beforehand so
        // that nothing is compared with them.
        shown_.emplace();
    }
    const int endRow = placement_.firstRow + placement_.rowCount;
    for (int row = placement_.firstRow; row < endRow; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * kTextColumns + column);
            const TextCell cell = drawnCell(screen[index]);
            if (anyShown && (*shown_)[index] == cell) {
                continue;
            }
            (*shown_)[index] = cell;
            if (row != cursorRow || column != cursorColumn) {
                out += "\x1b[";
                // Terminal positions count from 1: with originRow 2 and firstRow 5, screen row 7
                // goes to terminal row 2 + 7 - 5 + 1 = 5.
                appendNumber(out, static_cast<uint32_t>(placement_.originRow + row - placement_.firstRow + 1));
                out += ';';
                appendNumber(out, static_cast<uint32_t>(placement_.originColumn + column + 1));
                out += 'H';
            }
            if (!pen || pen->foreground != cell.foreground || pen->background != cell.background) {
                appendColours(out, cell);
                pen = cell;
            }
            common::appendUtf8(out, cell.character);
            // Writing a character moves the cursor one to the right, so a run of changed cells
            // needs a single move. After the last column this holds 80, and the next row gets its
            // own move.
            cursorRow = row;
            cursorColumn = column + 1;
        }
    }
    return out;
}

}  // namespace frontend
