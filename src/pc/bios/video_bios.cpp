/*
 * Carries out video interrupt calls, chosen by AH, by keeping the BIOS data area in emulated
 * memory in step with the VGA's registers. setMode fills in the columns, page size and cell height
 * that the cursor, page and scroll services read back, so a mode set has to come before them.
 * Cursor positions are kept for eight pages, but only the active page's position reaches the CRTC,
 * through updateCursorLocation. Slow work is charged to the emulated clock through spendTime_.
 */
#include "pc/bios/video_bios.h"

#include <algorithm>
#include <array>

#include "pc/bios/data_area.h"
#include "pc/bios/default_font.h"
#include "pc/bios/default_palette.h"

namespace pc::bios {

namespace {

uint8_t high(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

}  // namespace

// The memory, VGA and cost table are held by reference and must outlive this object. spendTime
// must hold a callable, as calling an empty std::function throws.
VideoBios::VideoBios(Memory& memory, vga::Vga& vga, const CostTable& costs, SpendTime spendTime)
    : memory_(memory), vga_(vga), costs_(costs), spendTime_(std::move(spendTime)) {}

void VideoBios::handleInterrupt(hw::RegisterSet& registers) {
    switch (high(registers.ax)) {
    case 0x00: {
        // Bit 7 of AL asks for video memory to be kept: 0x83 sets mode 3 without clearing the
        // screen.
        const uint8_t mode = low(registers.ax);
        setMode(static_cast<uint8_t>(mode & 0x7F),
                (mode & 0x80) != 0 ? vga::ModeSetMemory::Keep : vga::ModeSetMemory::Clear);
        break;
    }
    case 0x01: setCursorShape(registers.cx); break;
    case 0x02: setCursorPosition(high(registers.bx), high(registers.dx), low(registers.dx)); break;
    case 0x03: {
        const uint8_t page = static_cast<uint8_t>(high(registers.bx) & 7);
        registers.dx = memory_.read16(kCursorPositions + page * 2u);  // DH row, DL column
        // This is the shape as the caller gave it, not the scan lines setCursorShape worked out
        // from it.
        registers.cx = memory_.read16(kCursorShape);
        break;
    }
    case 0x05: selectPage(low(registers.ax)); break;
    case 0x06:
        scrollUp(low(registers.ax), high(registers.bx), high(registers.cx), low(registers.cx), high(registers.dx),
                 low(registers.dx));
        break;
    case 0x0F:
        // Columns go in AH and the mode in AL, so mode 3 with 80 columns returns 0x5003.
        registers.ax = static_cast<uint16_t>((memory_.read8(kColumns) << 8) | memory_.read8(kVideoMode));
        hw::setHighByte(registers.bx, memory_.read8(kActivePage));
        break;
    case 0x11:
        if (low(registers.ax) == 0x00 || low(registers.ax) == 0x10) {
            loadUserFont(registers, low(registers.ax) == 0x10);
        }
        break;
    default: break;
    }
}

bool VideoBios::setMode(uint8_t mode, vga::ModeSetMemory memoryAction) {
    const bool text = mode == 0x03;
    // An unsupported mode is turned down before any time is spent or any state changes.
    if (!text && mode != 0x13) {
        return false;
    }
    spendTime_(costs_.modeSetNs);
    vga_.loadModeRegisters(text ? vga::kMode3Registers : vga::kMode13Registers);
    vga::Dac& dac = vga_.dac();
    dac.setPixelMask(0xFF);
    for (int i = 0; i < 256; ++i) {
        dac.setEntry(static_cast<uint8_t>(i), text ? mode3DacEntry(i) : mode13DacEntry(i));
    }
    if (memoryAction == vga::ModeSetMemory::Clear) {
        if (text) {
            // 0x0720 is a space with attribute 7, grey on black. The count is in words, hence the
            // halving.
            memory_.fill16(kTextMemoryStart, 0x0720, kTextMemoryBytes / 2);
        } else {
            memory_.fill16(kVideoMemoryStart, 0x0000, 0x10000 / 2);
        }
    }
    if (text) {
        vga_.loadGlyphs(0, 0, 256, 16, kDefaultFont8x16);
    }
    memory_.write8(kVideoMode, mode);
    memory_.write16(kColumns, text ? 80 : 40);
    // A text page takes 80 * 25 * 2 = 4000 bytes, rounded up to 4096; the graphics page is 320 *
    // 200 = 64000 bytes.
    memory_.write16(kPageSize, text ? 0x1000 : 0xFA00);
    memory_.write16(kPageOffset, 0);
    for (uint32_t page = 0; page < 8; ++page) {
        memory_.write16(kCursorPositions + page * 2, 0);
    }
    memory_.write16(kCursorShape, 0x0607);
    memory_.write8(kActivePage, 0);
    memory_.write16(kCrtcBase, 0x3D4);
    memory_.write8(kRowsMinusOne, 24);
    memory_.write16(kCharacterHeight, text ? 16 : 8);
    return true;
}

// Cursor emulation as the VGA BIOS does it: shapes given for 8-line cells
// are moved to the bottom of taller cells, so 6-7 becomes 13-14 for 16-line
// cells; a start value with bit 5 set (and bit 6 clear) hides the cursor.
void VideoBios::setCursorShape(uint16_t shape) {
    memory_.write16(kCursorShape, shape);
    uint8_t start = high(shape);
    uint8_t end = low(shape);
    // A hidden cursor skips the scaling, and bit 5 is kept in the start value because that is the
    // CRTC's cursor-off bit.
    if ((start & 0x60) == 0x20) {
        vga_.setCrtcRegister(vga::crtc::kCursorStart, static_cast<uint8_t>(start & 0x3F));
        vga_.setCrtcRegister(vga::crtc::kCursorEnd, static_cast<uint8_t>(end & 0x1F));
        return;
    }
    const auto lastLine = static_cast<uint8_t>(memory_.read8(kCharacterHeight) - 1);
    const bool eightLineShape = (start & 0xE0) == 0 && (end & 0xE0) == 0;
    if (eightLineShape && lastLine > 7) {
        // With the end above the start, the cursor runs from the old end to the bottom of the
        // cell: 7-2 becomes 2-15 in a 16-line cell. An end of 0 leaves both values alone.
        if (end < start) {
            if (end != 0) {
                start = end;
                end = lastLine;
            }
        } else if (end > 3) {
            // Shapes of more than three lines are stretched to the bottom: in a 16-line cell 4-7
            // becomes 8-15, and 0-7 becomes 0-15.
            if (start + 2 < end) {
                start = start > 2 ? static_cast<uint8_t>((lastLine + 1) / 2) : start;
                end = lastLine;
            } else {
                // Thin shapes keep their thickness. With lastLine 15, 6-7 first becomes 14-15, and
                // the step up for cells taller than 13 lines then makes it 13-14.
                start = static_cast<uint8_t>(start - end + lastLine);
                end = lastLine;
                if (lastLine > 0x0C) {
                    --start;
                    --end;
                }
            }
        }
    }
    vga_.setCrtcRegister(vga::crtc::kCursorStart, start);
    vga_.setCrtcRegister(vga::crtc::kCursorEnd, end);
}

void VideoBios::setCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
    // The mask keeps the writes within the eight position words.
    page &= 7;
    memory_.write8(kCursorPositions + page * 2u, column);
    memory_.write8(kCursorPositions + page * 2u + 1, row);
    if (page == memory_.read8(kActivePage)) {
        updateCursorLocation();
    }
}

void VideoBios::updateCursorLocation() {
    const uint8_t page = memory_.read8(kActivePage);
    const uint8_t column = memory_.read8(kCursorPositions + page * 2u);
    const uint8_t row = memory_.read8(kCursorPositions + page * 2u + 1);
    const uint16_t columns = memory_.read16(kColumns);
    // The CRTC counts character cells, so the byte offset of the page is halved. Page 1, row 2,
    // column 5 in mode 3 gives 2048 + 160 + 5 = 2213.
    const auto location =
        static_cast<uint16_t>(memory_.read16(kPageOffset) / 2 + row * columns + column);
    vga_.setCrtcRegister(vga::crtc::kCursorLocationHigh, high(location));
    vga_.setCrtcRegister(vga::crtc::kCursorLocationLow, low(location));
}

void VideoBios::selectPage(uint8_t page) {
    if (page > 7) {
        return;
    }
    // The active page and its offset must be stored before updateCursorLocation runs, since it
    // reads both back to place the new page's cursor.
    memory_.write8(kActivePage, page);
    const auto offset = static_cast<uint16_t>(page * memory_.read16(kPageSize));
    memory_.write16(kPageOffset, offset);
    const auto start = static_cast<uint16_t>(offset / 2);
    vga_.setCrtcRegister(vga::crtc::kStartAddressHigh, high(start));
    vga_.setCrtcRegister(vga::crtc::kStartAddressLow, low(start));
    updateCursorLocation();
}

void VideoBios::scrollUp(uint8_t lines, uint8_t fillAttribute, uint8_t top, uint8_t left, uint8_t bottom,
                         uint8_t right) {
    const uint16_t columns = memory_.read16(kColumns);
    const uint8_t lastRow = memory_.read8(kRowsMinusOne);
    // The window is cut to the screen first, so a caller may pass a corner beyond the last row or
    // column.
    bottom = std::min(bottom, lastRow);
    right = std::min<uint8_t>(right, static_cast<uint8_t>(columns - 1));
    if (top > bottom || left > right) {
        return;
    }
    const int height = bottom - top + 1;
    // Zero lines, or more than the window holds, blanks the whole window: every source row then
    // falls below the bottom.
    if (lines == 0 || lines > height) {
        lines = static_cast<uint8_t>(height);
    }
    const uint32_t base = kTextMemoryStart + memory_.read16(kPageOffset);
    const auto cellAddress = [&](int row, int column) {
        return base + (static_cast<uint32_t>(row * columns + column) * 2) % kTextMemoryBytes;
    };
    // Byte by byte over the time the copy takes, top row first, so a scroll
    // racing the beam shows the screen part moved, as on a VGA.
    for (int row = top; row <= bottom; ++row) {
        const int sourceRow = row + lines;
        for (int column = left; column <= right; ++column) {
            // Scrolling rows 0-4 up by 2 copies rows 2-4 to 0-2 and fills rows 3 and 4 with spaces
            // in the fill attribute.
            const uint16_t cell = sourceRow <= bottom
                                      ? memory_.read16(cellAddress(sourceRow, column))
                                      : static_cast<uint16_t>((fillAttribute << 8) | 0x20);
            memory_.write8(cellAddress(row, column), low(cell));
            spendTime_(costs_.textBlockByteNs);
            memory_.write8(cellAddress(row, column) + 1, high(cell));
            spendTime_(costs_.textBlockByteNs);
        }
    }
}

void VideoBios::loadUserFont(const hw::RegisterSet& registers, bool recalculate) {
    const uint8_t bytesPerGlyph = high(registers.bx);
    const uint16_t count = registers.cx;
    // These limits keep the copy within the 256 * 32 byte array below.
    if (bytesPerGlyph == 0 || bytesPerGlyph > 32 || count == 0 || count > 256) {
        return;
    }
    std::array<uint8_t, 256 * 32> glyphs{};
    const std::size_t size = static_cast<std::size_t>(count) * bytesPerGlyph;
    // The glyphs are read from ES:BP packed end to end, bytesPerGlyph apart.
    memory_.readFarBlock(hw::FarAddress{registers.es, registers.bp}, std::span<uint8_t>(glyphs.data(), size));
    vga_.loadGlyphs(low(registers.bx), registers.dx, count, bytesPerGlyph, glyphs.data());
    spendTime_(size * costs_.textBlockByteNs);
    if (!recalculate) {
        return;
    }
    // The rows are those that fit whole in 400 scan lines: 14-line glyphs give 28 rows, 16-line
    // glyphs 25.
    const auto rows = static_cast<uint8_t>(400 / bytesPerGlyph);
    const uint8_t oldMaximumScanLine = vga_.crtcRegister(vga::crtc::kMaximumScanLine);
    // The low five bits hold the cell height less one; the top three belong to other settings and
    // are kept.
    vga_.setCrtcRegister(vga::crtc::kMaximumScanLine,
                         static_cast<uint8_t>((oldMaximumScanLine & 0xE0) | (bytesPerGlyph - 1)));
    vga_.setCrtcRegister(vga::crtc::kVerticalDisplayEnd, static_cast<uint8_t>((rows * bytesPerGlyph - 1) & 0xFF));
    memory_.write8(kRowsMinusOne, static_cast<uint8_t>(rows - 1));
    memory_.write16(kCharacterHeight, bytesPerGlyph);
    if (bytesPerGlyph >= 14) {
        vga_.setCrtcRegister(vga::crtc::kCursorStart, static_cast<uint8_t>(bytesPerGlyph - 3));
        vga_.setCrtcRegister(vga::crtc::kCursorEnd, static_cast<uint8_t>(bytesPerGlyph - 2));
    }
}

}  // namespace pc::bios
