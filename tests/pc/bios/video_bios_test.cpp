// The BIOS video service (INT 10h) and the DOS services (INT 21h) the player
// calls, checked through the ports, the BIOS data area, text memory, the font
// plane and rendered frames.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/hw/register_set.h"
#include "pc/bios/default_font.h"
#include "pc/machine.h"
#include "support/frame_pixels.h"

namespace {

using testing_support::Rgb;
using testing_support::pixelAt;
using testing_support::writeCrtc;

// Linear address of segment 0x40, so offsets added to it are the ones written as 40:xx in the
// messages below.
constexpr uint32_t kBiosData = 0x400;
constexpr uint32_t kTextStart = 0xB8000;

// Runs INT 10h with AH and AL packed in ax. The interrupt writes its results into the same
// register set, which is returned; registers not passed are zero.
hw::RegisterSet callVideo(pc::Machine& machine, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    hw::RegisterSet registers;
    registers.ax = ax;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    machine.softwareInterrupt(0x10, registers);
    return registers;
}

// Leaves the index register pointing at the register read, so a later data access has to select
// its own.
uint8_t readCrtc(pc::Machine& machine, uint8_t index) {
    machine.writePort(0x3D4, index);
    return machine.readPort(0x3D5);
}

// Port 0x3C0 takes index and data in turn. Reading 0x3DA makes the next write an index, and the
// second such read puts it back after the lone index write. Bit 5 in the index keeps the screen
// on; without it the display would be blanked.
uint8_t readAttribute(pc::Machine& machine, uint8_t index) {
    machine.readPort(0x3DA);
    machine.writePort(0x3C0, static_cast<uint8_t>(0x20 | index));
    const uint8_t value = machine.readPort(0x3C1);
    machine.readPort(0x3DA);
    return value;
}

// The reset read makes the first write the index and the second the data, after which the port
// expects an index again.
void writeAttribute(pc::Machine& machine, uint8_t index, uint8_t value) {
    machine.readPort(0x3DA);
    machine.writePort(0x3C0, static_cast<uint8_t>(0x20 | index));
    machine.writePort(0x3C0, value);
}

// Works for the sequencer (0x3C4) and graphics (0x3CE) pairs, whose data port follows the index
// port.
uint8_t readIndexed(pc::Machine& machine, uint16_t indexPort, uint8_t index) {
    machine.writePort(indexPort, index);
    return machine.readPort(static_cast<uint16_t>(indexPort + 1));
}

uint8_t biosByte(pc::Machine& machine, uint32_t offset) { return machine.memory().read8(kBiosData + offset); }
uint16_t biosWord(pc::Machine& machine, uint32_t offset) { return machine.memory().read16(kBiosData + offset); }

// Register values a mode 3 set loads (misc output, sequencer 1-4, CRTC
// 0x00-0x18, graphics 0-8, attribute 0x00-0x14), as the VGA BIOS tables have
// them.
constexpr uint8_t kMode3Misc = 0x67;
// Starts at register 1, so entry i belongs to index i + 1; register 0 is not compared.
constexpr std::array<uint8_t, 4> kMode3Sequencer = {0x00, 0x03, 0x00, 0x02};
constexpr std::array<uint8_t, 25> kMode3Crtc = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                                0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                                0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 9> kMode3Graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
// Entry 6 is 0x14, not 6: it picks DAC entry 20, whose colour is 0x2A, 0x15, 0x00 by
// mode3DacColour. Entry 0x10 has the blink bit (0x08) set and the graphics bit (0x01) clear.
constexpr std::array<uint8_t, 21> kMode3Attribute = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                     0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                     0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};

// The EGA colours of the default mode 3 DAC: bits 2/1/0 of the entry number
// give 0x2A of red/green/blue, bits 5/4/3 give 0x15.
std::array<uint8_t, 3> mode3DacColour(int entry) {
    // The mode set must load the upper 192 entries with black too, not leave them as they were.
    if (entry >= 64) {
        return {0, 0, 0};
    }
    // The two bits add up to 0x3F at most, the full range of a 6-bit DAC component.
    const auto component = [entry](int high, int low) {
        return static_cast<uint8_t>((entry >> high & 1) * 0x2A + (entry >> low & 1) * 0x15);
    };
    return {component(2, 5), component(1, 4), component(0, 3)};
}

// Says whether the text memory check applies: Kept skips it, for a mode set with the keep-memory
// bit.
enum class TextMemory { Cleared, Kept };

// Reads the state back through ports and memory and compares it with the tables above. It moves
// the index registers and the DAC read position as it goes, so code after it must select its own.
// Failures do not stop it, so one run shows each part that is off.
void expectMode3State(pc::Machine& machine, TextMemory text, const std::string& context) {
    SCOPED_TRACE(context);
    EXPECT_EQ(machine.readPort(0x3CC), kMode3Misc);
    for (uint8_t i = 0; i < kMode3Sequencer.size(); ++i) {
        EXPECT_EQ(readIndexed(machine, 0x3C4, static_cast<uint8_t>(i + 1)), kMode3Sequencer[i]) << "sequencer " << i + 1;
    }
    for (uint8_t i = 0; i < kMode3Crtc.size(); ++i) {
        EXPECT_EQ(readCrtc(machine, i), kMode3Crtc[i]) << "CRTC " << int{i};
    }
    for (uint8_t i = 0; i < kMode3Graphics.size(); ++i) {
        EXPECT_EQ(readIndexed(machine, 0x3CE, i), kMode3Graphics[i]) << "graphics " << int{i};
    }
    for (uint8_t i = 0; i < kMode3Attribute.size(); ++i) {
        EXPECT_EQ(readAttribute(machine, i), kMode3Attribute[i]) << "attribute " << int{i};
    }
    // States the blink bit on its own, so its loss is named in the output and not just seen as a
    // wrong byte.
    EXPECT_NE(readAttribute(machine, 0x10) & 0x08, 0) << "blink enabled";

    EXPECT_EQ(machine.readPort(0x3C6), 0xFF) << "pixel mask";
    // Sets the DAC read position to entry 0. Three reads of 0x3C9 move on to the next entry, so
    // the nested loops must read red, green and blue in order without skipping one.
    machine.writePort(0x3C7, 0);
    // Mismatches are counted, here and for cells and glyphs below, so a wrong palette gives one
    // message instead of up to 768.
    int wrongEntries = 0;
    for (int entry = 0; entry < 256; ++entry) {
        const std::array<uint8_t, 3> expected = mode3DacColour(entry);
        for (const uint8_t component : expected) {
            if (machine.readPort(0x3C9) != component) {
                ++wrongEntries;
            }
        }
    }
    EXPECT_EQ(wrongEntries, 0) << "DAC components off the default palette";

    if (text == TextMemory::Cleared) {
        int wrongCells = 0;
        // 0x4000 cells of two bytes are the whole 32 KB from 0xB8000 to 0xBFFFF, not just the
        // visible page. 0x0720 is a space in attribute 7.
        for (uint32_t cell = 0; cell < 0x4000; ++cell) {
            wrongCells += machine.memory().read16(kTextStart + cell * 2) != 0x0720 ? 1 : 0;
        }
        EXPECT_EQ(wrongCells, 0) << "cells of text memory not 0x0720";
    }

    int wrongGlyphBytes = 0;
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < 16; ++line) {
            wrongGlyphBytes += machine.vga().fontPlane()[code * 32 + line] != pc::bios::kDefaultFont8x16[code * 16 + line];
        }
    }
    EXPECT_EQ(wrongGlyphBytes, 0) << "font plane bytes off the default font";

    EXPECT_EQ(biosByte(machine, 0x49), 0x03) << "40:49 mode";
    EXPECT_EQ(biosWord(machine, 0x4A), 80) << "40:4A columns";
    EXPECT_EQ(biosWord(machine, 0x4C), 0x1000) << "40:4C page size";
    EXPECT_EQ(biosWord(machine, 0x4E), 0) << "40:4E page offset";
    EXPECT_EQ(biosWord(machine, 0x60), 0x0607) << "40:60 cursor shape";
    EXPECT_EQ(biosByte(machine, 0x62), 0) << "40:62 active page";
    EXPECT_EQ(biosByte(machine, 0x84), 24) << "40:84 rows - 1";
    EXPECT_EQ(biosWord(machine, 0x85), 16) << "40:85 character height";
    // The cursors of the hidden pages must be home as well. The page number goes in BH, the high
    // byte.
    for (uint8_t page = 0; page < 8; ++page) {
        const hw::RegisterSet position = callVideo(machine, 0x0300, hw::makeWord(page, 0));
        EXPECT_EQ(position.dx, 0) << "cursor of page " << int{page};
    }
}

// Leaves as much as a mode set should undo changed: registers, DAC, mask,
// text memory, font, cursor and page.
void disturbVideoState(pc::Machine& machine) {
    // The values run from 0x9E41 to 0xDE40, so no cell holds 0x0720 by chance and an uncleared one
    // is noticed. The keep-memory test relies on these same values.
    for (uint32_t cell = 0; cell < 0x4000; ++cell) {
        machine.memory().write16(kTextStart + cell * 2, static_cast<uint16_t>(0x9E41 + cell));
    }
    // Selects DAC entry 0 for writing; the 768 writes then fill 256 entries of three components,
    // as the position advances by itself.
    machine.writePort(0x3C8, 0);
    for (int i = 0; i < 768; ++i) {
        machine.writePort(0x3C9, static_cast<uint8_t>(i * 7));
    }
    machine.writePort(0x3C6, 0x0F);
    // Clears the blink bit; the next line changes palette entry 6 from the mode's own 0x14.
    writeAttribute(machine, 0x10, 0x04);
    writeAttribute(machine, 0x06, 0x06);
    writeCrtc(machine, 0x08, 0x03);
    writeCrtc(machine, 0x0C, 0x12);
    writeCrtc(machine, 0x0D, 0x34);
    std::vector<uint8_t> font(256 * 8, 0x5A);
    for (std::size_t i = 0; i < font.size(); ++i) {
        machine.memory().write8(0x50000 + static_cast<uint32_t>(i), font[i]);
    }
    // Loads 256 glyphs of 8 lines from 5000:0000 with function 0x11, AL 0x10, which also resizes
    // the cells to 50 rows. The mode set then has row count and character height to restore, not
    // just the glyphs.
    hw::RegisterSet registers;
    registers.ax = 0x1110;
    registers.bx = 0x0800;
    registers.cx = 256;
    registers.es = 0x5000;
    machine.softwareInterrupt(0x10, registers);
    callVideo(machine, 0x0200, 0x0300, 0, 0x0405);  // page 3: row 4, column 5
    // Page 0 gets row 10, column 11, so the page the mode set returns to has a cursor to send home
    // as well.
    callVideo(machine, 0x0200, 0x0000, 0, 0x0A0B);
    // Leaves page 2 shown with a hidden cursor, so active page, page offset and cursor shape all
    // differ from a fresh mode 3.
    callVideo(machine, 0x0502);
    callVideo(machine, 0x0100, 0, 0x2020);
}

TEST(VideoBiosModeSet, ModeThreeRestoresEveryPartOfTheTextMode) {
    // The before step sets the starting state and runs on a machine of its own, so nothing carries
    // over from one case to the next.
    struct Case {
        const char* name;
        std::function<void(pc::Machine&)> before;
        uint16_t ax;
        TextMemory text;
    };
    const Case cases[] = {
        {"after power-on", [](pc::Machine&) {}, 0x0003, TextMemory::Cleared},
        {"over a disturbed text mode", disturbVideoState, 0x0003, TextMemory::Cleared},
        {"from mode 0x13",
         [](pc::Machine& machine) {
             disturbVideoState(machine);
             callVideo(machine, 0x0013);
             // Makes sure the graphics mode took effect; otherwise this case would only repeat the
             // one before it. A failed ASSERT leaves the lambda, not the test.
             ASSERT_EQ(biosByte(machine, 0x49), 0x13);
             ASSERT_NE(readAttribute(machine, 0x10) & 0x01, 0) << "graphics mode";
         },
         0x0003, TextMemory::Cleared},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        testCase.before(machine);
        callVideo(machine, testCase.ax);
        expectMode3State(machine, testCase.text, testCase.name);
    }
}

TEST(VideoBiosModeSet, KeepMemoryBitLeavesTextMemoryButReloadsTheRest) {
    pc::Machine machine;
    disturbVideoState(machine);
    // Bit 7 of the mode number asks for text memory to be kept. It is not part of the mode: the
    // shared check still expects 0x03 at 40:49.
    callVideo(machine, 0x0083);
    expectMode3State(machine, TextMemory::Kept, "mode 0x83");
    EXPECT_EQ(machine.memory().read16(kTextStart), 0x9E41);
    // The last of the 0x4000 cells, at byte 0x3FFF * 2 = 0x7FFE, holds 0xDE40. Checking both ends
    // catches a clear that starts or stops partway.
    EXPECT_EQ(machine.memory().read16(kTextStart + 0x7FFE), static_cast<uint16_t>(0x9E41 + 0x3FFF));
}

TEST(VideoBiosCursor, ShapeIsScaledToTheCellOrHidden) {
    struct Case {
        uint16_t cx;
        uint8_t expectedStart;  // CRTC 0x0A
        uint8_t expectedEnd;    // CRTC 0x0B
    };
    const Case cases[] = {
        {0x0607, 0x0D, 0x0E},  // the underline cursor of 8-line cells, moved to the bottom
        {0x0506, 0x0D, 0x0E},  // a two-line cursor also goes to lines 13-14
        {0x0007, 0x00, 0x0F},  // a full block stays a full block
        {0x0407, 0x08, 0x0F},  // the lower half stays the lower half
        {0x2020, 0x20, 0x00},  // hidden
        {0x2607, 0x26, 0x07},  // hidden, lines kept as given
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        callVideo(machine, 0x0100, 0, testCase.cx);
        EXPECT_EQ(readCrtc(machine, 0x0A), testCase.expectedStart) << "CX " << std::hex << testCase.cx;
        EXPECT_EQ(readCrtc(machine, 0x0B), testCase.expectedEnd) << "CX " << std::hex << testCase.cx;
        // The BIOS data area and function 3 keep the shape as it was asked for; the scaled lines
        // exist in the CRTC alone.
        EXPECT_EQ(biosWord(machine, 0x60), testCase.cx);
        EXPECT_EQ(callVideo(machine, 0x0300).cx, testCase.cx);
    }
}

TEST(VideoBiosCursor, PositionIsKeptPerPageAndReadBack) {
    struct Case {
        uint8_t page;
        uint8_t row;
        uint8_t column;
    };
    const Case cases[] = {{0, 5, 10}, {0, 24, 79}, {0, 0, 1}, {3, 7, 2}, {7, 12, 40}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        // The cursor location is split over two CRTC registers, high byte in 0x0E. It is saved so
        // that setting a hidden page's cursor can be shown to leave it alone.
        const uint16_t locationBefore = static_cast<uint16_t>(readCrtc(machine, 0x0E) << 8 | readCrtc(machine, 0x0F));
        callVideo(machine, 0x0200, hw::makeWord(testCase.page, 0), 0, hw::makeWord(testCase.row, testCase.column));

        const hw::RegisterSet read = callVideo(machine, 0x0300, hw::makeWord(testCase.page, 0));
        EXPECT_EQ(hw::highByte(read.dx), testCase.row) << "DH, page " << int{testCase.page};
        EXPECT_EQ(hw::lowByte(read.dx), testCase.column) << "DL, page " << int{testCase.page};
        // Each page has two bytes from 40:50 on, column first and then row, so page 7 uses 0x5E
        // and 0x5F.
        EXPECT_EQ(biosByte(machine, 0x50 + testCase.page * 2u), testCase.column);
        EXPECT_EQ(biosByte(machine, 0x51 + testCase.page * 2u), testCase.row);

        const uint16_t location = static_cast<uint16_t>(readCrtc(machine, 0x0E) << 8 | readCrtc(machine, 0x0F));
        if (testCase.page == 0) {
            // The CRTC counts cells, not bytes: row 24, column 79 is 24 * 80 + 79 = 1999.
            EXPECT_EQ(location, testCase.row * 80 + testCase.column);
        } else {
            EXPECT_EQ(location, locationBefore) << "a page not shown moves no cursor";
        }
    }
}

TEST(VideoBiosPage, SelectSetsStartAddressPageOffsetAndCursor) {
    for (uint8_t page = 0; page < 8; ++page) {
        pc::Machine machine;
        // The cursor is placed before its page is shown, so for pages 1-7 the page select has to
        // bring the stored position to the CRTC.
        callVideo(machine, 0x0200, hw::makeWord(page, 0), 0, 0x0203);  // row 2, column 3
        callVideo(machine, static_cast<uint16_t>(0x0500 | page));

        const uint16_t start = static_cast<uint16_t>(readCrtc(machine, 0x0C) << 8 | readCrtc(machine, 0x0D));
        // The CRTC start counts cells while 40:4E counts bytes, so one is half the other: page 3
        // starts at cell 0x1800 and byte 0x3000.
        EXPECT_EQ(start, page * 0x800) << "page " << int{page};
        EXPECT_EQ(biosWord(machine, 0x4E), page * 0x1000);
        EXPECT_EQ(biosByte(machine, 0x62), page);
        const uint16_t cursor = static_cast<uint16_t>(readCrtc(machine, 0x0E) << 8 | readCrtc(machine, 0x0F));
        // The cursor location is counted from the start of text memory, not of the page: on page 3
        // it is 6144 + 163 = 6307.
        EXPECT_EQ(cursor, page * 0x800 + 2 * 80 + 3) << "page " << int{page};
    }
}

TEST(VideoBiosScroll, ScrollUpMovesTheWindowAndBlanksWithTheFillAttribute) {
    constexpr int kTop = 2, kLeft = 10, kBottom = 5, kRight = 20;
    constexpr uint8_t kFill = 0x4E;
    // Row in the attribute and column in the character make each cell unique, so a moved cell
    // tells where it came from. Attributes stay at 8 or below and cannot be taken for the fill,
    // 0x4E.
    const auto original = [](int row, int column) {
        return static_cast<uint16_t>((row + 1) << 8 | (0x30 + column));
    };
    // The window is 4 rows high: 1 and 3 leave rows to move, 4 just empties it, 9 goes past its
    // height, and 0 means the whole window.
    const uint8_t lineCounts[] = {1, 3, 0, 4, 9};
    for (const uint8_t lines : lineCounts) {
        pc::Machine machine;
        for (int row = 0; row < 8; ++row) {
            // The filled area is larger than the window on all sides, so cells disturbed outside
            // it are found too.
            for (int column = 0; column < 32; ++column) {
                machine.memory().write16(kTextStart + static_cast<uint32_t>(row * 80 + column) * 2, original(row, column));
            }
        }
        // AL holds the line count, BH the fill attribute, CX the top left and DX the bottom right
        // corner, both inside the window.
        callVideo(machine, static_cast<uint16_t>(0x0600 | lines), hw::makeWord(kFill, 0), hw::makeWord(kTop, kLeft),
                  hw::makeWord(kBottom, kRight));

        const int shift = lines == 0 ? kBottom - kTop + 1 : lines;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 32; ++column) {
                uint16_t expected = original(row, column);
                if (row >= kTop && row <= kBottom && column >= kLeft && column <= kRight) {
                    // With 3 lines, row 2 gets the old row 5, and rows 3 to 5 have no source
                    // inside the window and turn blank. Row 6 must not be pulled in from below.
                    expected = row + shift <= kBottom ? original(row + shift, column)
                                                      : static_cast<uint16_t>(kFill << 8 | 0x20);
                }
                EXPECT_EQ(machine.memory().read16(kTextStart + static_cast<uint32_t>(row * 80 + column) * 2), expected)
                    << "AL " << int{lines} << " row " << row << " column " << column;
            }
        }
    }
}

// A glyph pattern with every line of every code different, and no line
// symmetric, so a wrong code, line or bit order shows.
uint8_t userGlyphByte(int code, int line) {
    return static_cast<uint8_t>((code * 13 + line * 29 + 7) ^ ((line & 1) != 0 ? 0xA5 : 0x3C));
}

void putUserFont(pc::Machine& machine, uint16_t segment, uint16_t offset, int bytesPerGlyph) {
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < bytesPerGlyph; ++line) {
            // The cast wraps the offset at 64 KB, so a table put near the end of a segment
            // continues at its start.
            const auto at = static_cast<uint16_t>(offset + code * bytesPerGlyph + line);
            machine.memory().write8(pc::linearAddress({segment, at}), userGlyphByte(code, line));
        }
    }
}

// BH is the glyph height, BL the font block, CX the number of glyphs, DX the first code and ES:BP
// the table. callVideo cannot pass ES and BP, hence a register set of its own.
hw::RegisterSet loadUserFontRegisters(uint8_t bytesPerGlyph, uint16_t segment, uint16_t offset) {
    hw::RegisterSet registers;
    registers.ax = 0x1110;
    registers.bx = hw::makeWord(bytesPerGlyph, 0);
    registers.cx = 256;
    registers.dx = 0;
    registers.es = segment;
    registers.bp = offset;
    return registers;
}

TEST(VideoBiosFont, LoadWithRecalculationResizesTheCells) {
    struct Case {
        uint8_t bytesPerGlyph;
        uint8_t maximumScanLine;
        uint8_t verticalDisplayEnd;
        uint8_t rowsMinusOne;
        uint8_t cursorStart;
        uint8_t cursorEnd;
    };
    const Case cases[] = {
        {14, 0xED, 0x87, 27, 11, 12},  // 28 rows of 14 lines
        {16, 0xEF, 0x8F, 24, 13, 14},  // 25 rows of 16 lines
        {8, 0xE7, 0x8F, 49, 0x0D, 0x0E},  // 50 rows; the cursor is left alone
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        writeCrtc(machine, 0x09, 0xE0 | 0x0F);  // high bits to be kept
        putUserFont(machine, 0x5000, 0x0000, testCase.bytesPerGlyph);
        hw::RegisterSet registers = loadUserFontRegisters(testCase.bytesPerGlyph, 0x5000, 0x0000);
        machine.softwareInterrupt(0x10, registers);

        SCOPED_TRACE("BH = " + std::to_string(testCase.bytesPerGlyph));
        EXPECT_EQ(readCrtc(machine, 0x09), testCase.maximumScanLine);
        EXPECT_EQ(readCrtc(machine, 0x12), testCase.verticalDisplayEnd);
        EXPECT_EQ(biosByte(machine, 0x84), testCase.rowsMinusOne);
        EXPECT_EQ(biosWord(machine, 0x85), testCase.bytesPerGlyph);
        EXPECT_EQ(readCrtc(machine, 0x0A), testCase.cursorStart);
        EXPECT_EQ(readCrtc(machine, 0x0B), testCase.cursorEnd);
        int wrongBytes = 0;
        for (int code = 0; code < 256; ++code) {
            for (int line = 0; line < testCase.bytesPerGlyph; ++line) {
                // Source glyphs are packed at their own height, but the plane spaces them 32 bytes
                // apart whatever that height is.
                wrongBytes += machine.vga().fontPlane()[code * 32 + line] != userGlyphByte(code, line);
            }
        }
        EXPECT_EQ(wrongBytes, 0);
    }
}

// The table is read as a string instruction would, its offset wrapping
// within the segment: 0x100 bytes at 5000:FF00, the rest from 5000:0000.
TEST(VideoBiosFont, TableOffsetWrapsWithinItsSegment) {
    pc::Machine machine;
    putUserFont(machine, 0x5000, 0xFF00, 16);
    // Code 16 starts where the offset wraps. A linear read would fetch this 0xEE for its first
    // line, while the pattern has 0xEB there.
    machine.memory().write8(0x60000, 0xEE);  // where a linear read past the segment would go
    hw::RegisterSet registers = loadUserFontRegisters(16, 0x5000, 0xFF00);
    machine.softwareInterrupt(0x10, registers);

    int wrongBytes = 0;
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < 16; ++line) {
            wrongBytes += machine.vga().fontPlane()[code * 32 + line] != userGlyphByte(code, line);
        }
    }
    EXPECT_EQ(wrongBytes, 0);
}

TEST(VideoBiosFont, LoadedGlyphsShowInFourteenLineRows) {
    pc::Machine machine;
    putUserFont(machine, 0x5000, 0x0000, 14);
    hw::RegisterSet registers = loadUserFontRegisters(14, 0x5000, 0x0000);
    machine.softwareInterrupt(0x10, registers);
    // Bit 5 of the cursor start hides the cursor, which sits in a cell of its own colours and
    // could otherwise cover glyph dots.
    writeCrtc(machine, 0x0A, 0x20);  // no cursor in the picture
    struct Placed {
        int row;
        int column;
        uint8_t code;
    };
    // The last entry is the bottom right cell of the 28-row screen, so rows 25 to 27, which
    // 16-line cells would not have, are drawn too.
    const Placed placed[] = {{0, 5, 0x41}, {1, 5, 0x42}, {2, 6, 0x07}, {27, 79, 0x99}};
    for (const Placed& cell : placed) {
        machine.writeText(static_cast<uint16_t>((cell.row * 80 + cell.column) * 2), cell.code);
        // The attribute byte follows the character: 0x1E is yellow on blue.
        machine.writeText(static_cast<uint16_t>((cell.row * 80 + cell.column) * 2 + 1), 0x1E);
    }
    const uint32_t* pixels = machine.vga().renderStill(0);

    const Rgb yellow{0xFF, 0xFF, 0x55};
    const Rgb blue{0x00, 0x00, 0xAA};
    for (const Placed& cell : placed) {
        for (int line = 0; line < 14; ++line) {
            const uint8_t bits = userGlyphByte(cell.code, line);
            for (int dot = 0; dot < 9; ++dot) {
                // Bit 7 is the leftmost dot. The ninth dot is background for these codes; the VGA
                // repeats the eighth one there just for 0xC0-0xDF.
                const bool set = dot < 8 && (bits & (0x80 >> dot)) != 0;
                // Cells are 9 dots by 14 lines, so the last dot checked is at x = 79 * 9 + 8 =
                // 719, y = 27 * 14 + 13 = 391. The first wrong dot ends the test, sparing a flood
                // of messages.
                ASSERT_EQ(pixelAt(pixels, cell.column * 9 + dot, cell.row * 14 + line), set ? yellow : blue)
                    << "code " << int{cell.code} << " line " << line << " dot " << dot;
            }
        }
    }
}

// Takes the registers by value, so the caller's set stays as it was and results are found in the
// returned copy.
hw::RegisterSet callDos(pc::Machine& machine, hw::RegisterSet registers) {
    machine.softwareInterrupt(0x21, registers);
    return registers;
}

TEST(DosVectors, SetAndGetRoundTripThroughTheVectorTable) {
    struct Case {
        uint8_t vector;
        uint16_t segment;
        uint16_t offset;
    };
    // Vectors 0x00 and 0xFF are the two ends of the table; the latter fills the four bytes just
    // below the BIOS data area at 0x400.
    const Case cases[] = {{0x08, 0x1234, 0x5678}, {0x80, 0xC800, 0x0115}, {0xFF, 0xFFFF, 0xFFFF}, {0x00, 0x0001, 0x0000}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        hw::RegisterSet set;
        set.ax = hw::makeWord(0x25, testCase.vector);
        set.ds = testCase.segment;
        set.dx = testCase.offset;
        callDos(machine, set);

        hw::RegisterSet get;
        get.ax = hw::makeWord(0x35, testCase.vector);
        get = callDos(machine, get);
        EXPECT_EQ(get.es, testCase.segment) << "vector " << int{testCase.vector};
        EXPECT_EQ(get.bx, testCase.offset) << "vector " << int{testCase.vector};
        // An entry is four bytes at vector * 4, offset before segment: vector 0x80 has them at
        // 0x200 and 0x202. Reading memory directly shows that the service uses the real table and
        // not a private copy.
        EXPECT_EQ(machine.memory().read16(testCase.vector * 4u), testCase.offset);
        EXPECT_EQ(machine.memory().read16(testCase.vector * 4u + 2), testCase.segment);
        EXPECT_EQ(machine.readInterruptVector(testCase.vector).segment, testCase.segment);
    }
}

// Software interrupts go where the vector points: away from the BIOS entry
// INT 10h does nothing, and restoring the saved vector brings it back.
TEST(DosVectors, AnInterruptFollowsItsVector) {
    pc::Machine machine;
    hw::RegisterSet get;
    get.ax = 0x3510;
    const hw::RegisterSet saved = callDos(machine, get);

    hw::RegisterSet away;
    away.ax = 0x2510;
    away.ds = 0x1234;
    away.dx = 0x0000;
    callDos(machine, away);
    callVideo(machine, 0x0013);
    // Mode 3 is in force from power-on, so an unchanged mode byte means the call had no effect.
    EXPECT_EQ(biosByte(machine, 0x49), 0x03) << "the mode set ran although the vector pointed away";

    hw::RegisterSet restore;
    restore.ax = 0x2510;
    // The get call returns the vector in ES:BX, but the set call takes it in DS:DX, so the halves
    // change registers here.
    restore.ds = saved.es;
    restore.dx = saved.bx;
    callDos(machine, restore);
    callVideo(machine, 0x0013);
    EXPECT_EQ(biosByte(machine, 0x49), 0x13);
}

TEST(DosCtrlBreak, SetAndGetChecking) {
    struct Case {
        uint8_t dl;
        bool checking;
    };
    // One machine runs through all cases, so the values alternate: each set call has to change the
    // state, starting from checking switched on.
    const Case cases[] = {{0, false}, {1, true}, {0, false}};
    pc::Machine machine;
    EXPECT_TRUE(machine.dos().ctrlBreakChecking());
    for (const Case& testCase : cases) {
        hw::RegisterSet set;
        set.ax = 0x3301;
        set.dx = testCase.dl;
        callDos(machine, set);
        EXPECT_EQ(machine.dos().ctrlBreakChecking(), testCase.checking);
        hw::RegisterSet get;
        get.ax = 0x3300;
        // Filled with a value that is neither 0 nor 1, so the check passes only if the service
        // writes DL itself.
        get.dx = 0xFF;
        EXPECT_EQ(hw::lowByte(callDos(machine, get).dx), testCase.dl);
    }
}

}  // namespace
