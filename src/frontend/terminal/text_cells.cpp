/*
 * Samples a rendered VGA frame into a grid of characters with two colours each. The sixteen text
 * colours, the blink phases and the cursor's shape are worked out once per call; then the scan
 * line through each row's middle tells where in text memory that row began, and its cells are read
 * from there. Scan line details come from the frame, but registers, DAC and text memory are read
 * as they stand at the call, so the two should belong to the same moment.
 */
#include "frontend/terminal/text_cells.h"

#include "common/cp437.h"
#include "pc/vga/renderer.h"
#include "pc/vga/text_colours.h"

namespace frontend {

namespace {

using namespace pc::vga;

constexpr int kCellHeight = kFrameHeight / kTextRows;  // 16 scan lines
// The address at which reading wraps; at two bytes a cell, offsets stay below 0x8000.
constexpr uint32_t kTextCells = 0x4000;

// How the cursor looks in a whole cell: a block when it covers the cell's
// middle scan line, else a line along the cell's foot.
constexpr char32_t kCursorBlock = U'\u2588';
constexpr char32_t kCursorLine = U'\u2581';

}  // namespace

void textCellsOf(const Frame& frame, const Vga& vga, TextScreen& screen) {
    const AttributeRegisters& attribute = vga.attributeRegisters();
    const CrtcRegisters& crtcRegisters = vga.crtcRegisters();
    std::array<uint32_t, 16> colours{};
    for (uint8_t colour = 0; colour < 16; ++colour) {
        colours[colour] = dacColour(vga.dac(), attributeToDacIndex(attribute, colour));
    }
    const bool blinkEnabled = attribute::blinkEnabled(attribute);
    const bool blinkOn = blinkPhaseOn(frame.number);
    const uint8_t cursorStart = crtc::cursorStartLine(crtcRegisters);
    const uint8_t cursorEnd = crtc::cursorEndLine(crtcRegisters);
    const bool cursorShown = !crtc::cursorDisabled(crtcRegisters) && cursorStart <= cursorEnd &&
                             cursorPhaseOn(frame.number);
    const uint16_t cursorLocation = crtc::cursorLocation(crtcRegisters);
    const uint8_t* text = vga.textMemory();
    // 9 dots a cell, or 8 in a frame of 8-dot cells (640 wide).
    const int cellWidth = frame.width / kTextColumns;

    for (int row = 0; row < kTextRows; ++row) {
        const int y = row * kCellHeight + kCellHeight / 2;
        const LineSource& line = frame.lines[y];
        for (int column = 0; column < kTextColumns; ++column) {
            TextCell& cell = screen[static_cast<std::size_t>(row * kTextColumns + column)];
            if (!line.text) {
                // The border or a graphics mode: the colour at the cell's middle.
                cell.character = U' ';
                // Pixel lines are kFrameWidth apart even in a narrower frame; with 9-dot cells,
                // column 1 samples dot 9 + 4 = 13.
                cell.background = frame.rgba()[y * kFrameWidth + column * cellWidth + cellWidth / 2];
                cell.foreground = cell.background;
                continue;
            }
            const auto counter = static_cast<uint16_t>(line.rowAddress + static_cast<uint32_t>(column));
            // Only the memory offset wraps at kTextCells. The cursor is compared with the full
            // 16-bit counter, so counter 0x4000 reads cell 0 but does not match a cursor at 0.
            const uint32_t offset = (counter % kTextCells) * 2;
            const uint8_t code = text[offset];
            const uint8_t attributeByte = text[offset + 1];
            const uint32_t foreground = colours[attributeByte & 0x0F];
            // With blinking enabled bit 7 is the blink flag and not part of the background: 0x9E
            // has background 1 then, and 9 otherwise.
            cell.background = colours[blinkEnabled ? (attributeByte >> 4) & 0x07 : attributeByte >> 4];
            cell.foreground = foreground;
            const char32_t character = common::cp437ToUnicode(code);
            cell.character = character == U'\0' || character == U'\u00A0' ? U' ' : character;
            if (blinkEnabled && (attributeByte & 0x80) != 0 && !blinkOn) {
                cell.foreground = cell.background;
            }
            // Comes after the blink step and uses the saved foreground, so the cursor shows even
            // over a character that is blinked off.
            if (cursorShown && counter == cursorLocation) {
                const bool coversMiddle = line.rowScan >= cursorStart && line.rowScan <= cursorEnd;
                cell.character = coversMiddle ? kCursorBlock : kCursorLine;
                cell.foreground = foreground;
            }
        }
    }
}

}  // namespace frontend
