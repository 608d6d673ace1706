/*
 * Compares a new screen with the one last painted and builds a single string of cursor moves,
 * colour changes and UTF-8 characters for the cells that differ. The string is only returned; the
 * caller writes it. shown_ is the memory between calls: while it is empty, each cell is drawn.
 */
#include "frontend/terminal/terminal_painter.h"

#include <array>
#include <cstdlib>

#include "common/cp437.h"

namespace frontend {

namespace {

// Signed, so that differences between channels can go below zero.
struct Rgb {
    int red;
    int green;
    int blue;
};

// Red is the lowest byte and the top byte is ignored: 0x00FF8000 is red 0, green 128, blue 255.
Rgb unpack(uint32_t colour) {
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

// The square of the distance; it is only compared, so no root is needed. The largest, 3 x 255 x
// 255 = 195,075, fits an int.
int distance(Rgb a, Rgb b) {
    return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
           (a.blue - b.blue) * (a.blue - b.blue);
}

// The levels of the palette's colour cube and the index of the nearest.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
// A tie keeps the lower level: 115 is 20 away from both 95 and 135, and gives index 1.
int nearestCubeLevel(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCubeLevels[static_cast<std::size_t>(i)] - value) <
            std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value)) {
            best = i;
        }
    }
    return best;
}

void appendNumber(std::string& out, uint32_t value) { out += std::to_string(value); }

// "R;G;B" of a packed colour, for a 24-bit SGR parameter.
void appendRgb(std::string& out, uint32_t colour) {
    const Rgb rgb = unpack(colour);
    appendNumber(out, static_cast<uint32_t>(rgb.red));
    out += ';';
    appendNumber(out, static_cast<uint32_t>(rgb.green));
    out += ';';
    appendNumber(out, static_cast<uint32_t>(rgb.blue));
}

}  // namespace

// Finds the nearest cube colour channel by channel, then lets a grey replace it if strictly
// nearer. For 128, 128, 128 the cube offers 135 three times, index 16 + 72 + 12 + 2 = 102 at
// distance 147; grey 12 is exactly 128, so the result is 244.
uint8_t nearestPaletteColour(uint32_t colour) {
    const Rgb rgb = unpack(colour);
    const int r = nearestCubeLevel(rgb.red);
    const int g = nearestCubeLevel(rgb.green);
    const int b = nearestCubeLevel(rgb.blue);
    const Rgb cube{kCubeLevels[static_cast<std::size_t>(r)], kCubeLevels[static_cast<std::size_t>(g)],
                   kCubeLevels[static_cast<std::size_t>(b)]};
    // The cube starts at 16. The 16 entries below it are not used, since terminals let their users
    // change those colours.
    int bestIndex = 16 + 36 * r + 6 * g + b;
    int bestDistance = distance(rgb, cube);
    // Greys 232-255 are 8, 18, ..., 238.
    for (int grey = 0; grey < 24; ++grey) {
        const int level = 8 + 10 * grey;
        const int d = distance(rgb, {level, level, level});
        if (d < bestDistance) {
            bestDistance = d;
            bestIndex = 232 + grey;
        }
    }
    return static_cast<uint8_t>(bestIndex);
}

TerminalPainter::TerminalPainter(TerminalColours colours, int originRow, int originColumn)
    : colours_(colours), originRow_(originRow), originColumn_(originColumn) {}

void TerminalPainter::appendColours(std::string& out, const TextCell& cell) {
    if (colours_ == TerminalColours::TrueColour) {
        out += "\x1b[38;2;";
        appendRgb(out, cell.foreground);
        out += ";48;2;";
        appendRgb(out, cell.background);
        out += 'm';
    } else {
        out += "\x1b[38;5;";
        appendNumber(out, nearestPaletteColour(cell.foreground));
        out += ";48;5;";
        appendNumber(out, nearestPaletteColour(cell.background));
        out += 'm';
    }
}

std::string TerminalPainter::paint(const TextScreen& screen) {
    std::string out;
    std::optional<TextCell> pen;  // the colours last set
    // No real cell matches -1, so the first changed cell is always preceded by a cursor move.
    int cursorRow = -1;
    int cursorColumn = -1;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row * kTextColumns + column);
            const TextCell& cell = screen[index];
            if (shown_ && (*shown_)[index] == cell) {
                continue;
            }
            // Writing a character moves the cursor one column right, so a run of changed cells
            // needs only one move. A new row always gets its own.
            if (row != cursorRow || column != cursorColumn) {
                out += "\x1b[";
                // Terminal positions count from 1: with an origin row of 2, row 0 goes to 3.
                appendNumber(out, static_cast<uint32_t>(originRow_ + row + 1));
                out += ';';
                appendNumber(out, static_cast<uint32_t>(originColumn_ + column + 1));
                out += 'H';
            }
            // Neighbours with the same colours share one sequence. The pen starts empty in each
            // call because other output may have reset the colours in between.
            if (!pen || pen->foreground != cell.foreground || pen->background != cell.background) {
                appendColours(out, cell);
                pen = cell;
            }
            common::appendUtf8(out, cell.character);
            cursorRow = row;
            cursorColumn = column + 1;
        }
    }
    // Recorded as shown before anything is written, so the caller must write the whole string or
    // call invalidate().
    shown_ = screen;
    return out;
}

}  // namespace frontend
