// Rendered text-mode pixels, compared exactly: the 9th dot column, blink,
// the cursor, small cells reading past the first screenful, preset row scan,
// the colour path from attribute to 8-bit RGB, and the start address latch.
// Fixtures use an asymmetric glyph and distinct foreground and background
// colours, so a mirrored glyph, a shifted line or a swapped colour shows.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/hw/register_set.h"
#include "pc/machine.h"
#include "support/frame_pixels.h"

namespace {

using testing_support::Rgb;
using testing_support::pixelAt;
using testing_support::writeCrtc;

constexpr int kWidth = pc::vga::kFrameWidth;
constexpr int kHeight = pc::vga::kFrameHeight;

// The 16 text colours of mode 3 in 8 bits, as a monitor shows them.
constexpr std::array<Rgb, 16> kTextColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// No two lines alike, none mirror-symmetric, bit 0 (the 8th dot) set on
// some lines only.
constexpr std::array<uint8_t, 16> kAsymmetricGlyph = {0x81, 0xC1, 0x03, 0x80, 0x01, 0xF0, 0x0F, 0xE2,
                                                      0x55, 0xFD, 0x00, 0x31, 0xFE, 0x7F, 0x11, 0x88};

void writeAttribute(pc::Machine& machine, uint8_t index, uint8_t value) {
    machine.readPort(0x3DA);
    machine.writePort(0x3C0, static_cast<uint8_t>(0x20 | index));
    machine.writePort(0x3C0, value);
}

void writeDacEntry(pc::Machine& machine, uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    machine.writePort(0x3C8, index);
    machine.writePort(0x3C9, red);
    machine.writePort(0x3C9, green);
    machine.writePort(0x3C9, blue);
}

void hideCursor(pc::Machine& machine) { writeCrtc(machine, 0x0A, 0x20); }

void putCell(pc::Machine& machine, uint32_t cell, uint8_t code, uint8_t attribute) {
    machine.writeText(static_cast<uint16_t>(cell * 2), code);
    machine.writeText(static_cast<uint16_t>(cell * 2 + 1), attribute);
}

void putCell(pc::Machine& machine, int row, int column, uint8_t code, uint8_t attribute) {
    putCell(machine, static_cast<uint32_t>(row * 80 + column), code, attribute);
}

void loadGlyph(pc::Machine& machine, uint8_t code, const std::array<uint8_t, 16>& lines) {
    machine.vga().loadGlyphs(0, code, 1, 16, lines.data());
}

// Checks the 9 x 16 pixels of a text cell drawn with the given glyph lines.
// Returns the number of wrong pixels and reports the first.
int checkCell(const uint32_t* pixels, int row, int column, const std::array<uint8_t, 16>& lines, Rgb foreground,
              Rgb background, bool ninthRepeatsEighth) {
    int wrong = 0;
    for (int line = 0; line < 16; ++line) {
        const uint8_t bits = lines[static_cast<std::size_t>(line)];
        for (int dot = 0; dot < 9; ++dot) {
            const bool set = dot < 8 ? (bits & (0x80 >> dot)) != 0 : ninthRepeatsEighth && (bits & 1) != 0;
            const Rgb expected = set ? foreground : background;
            const Rgb actual = pixelAt(pixels, column * 9 + dot, row * 16 + line);
            if (actual != expected && wrong++ == 0) {
                ADD_FAILURE() << "cell " << row << "," << column << " line " << line << " dot " << dot << ": "
                              << testing::PrintToString(actual) << " instead of " << testing::PrintToString(expected);
            }
        }
    }
    return wrong;
}

TEST(RendererNinthColumn, RepeatsTheEighthOnlyForLineGraphicsCodesWithLineGraphicsOn) {
    enum class LineGraphics { On, Off };
    struct Case {
        uint8_t code;
        LineGraphics lineGraphics;
        bool repeats;
    };
    const Case cases[] = {
        {0xBF, LineGraphics::On, false}, {0xC0, LineGraphics::On, true},   {0xC4, LineGraphics::On, true},
        {0xDF, LineGraphics::On, true},  {0xE0, LineGraphics::On, false},  {0x41, LineGraphics::On, false},
        {0xC0, LineGraphics::Off, false}, {0xDF, LineGraphics::Off, false}, {0x41, LineGraphics::Off, false},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        hideCursor(machine);
        if (testCase.lineGraphics == LineGraphics::Off) {
            writeAttribute(machine, 0x10, 0x08);  // mode control: blink on, line graphics off
        }
        loadGlyph(machine, testCase.code, kAsymmetricGlyph);
        putCell(machine, 10, 10, testCase.code, 0x1E);
        const uint32_t* pixels = machine.vga().renderStill(0);
        EXPECT_EQ(checkCell(pixels, 10, 10, kAsymmetricGlyph, kTextColours[14], kTextColours[1], testCase.repeats), 0)
            << "code " << int{testCase.code}
            << (testCase.lineGraphics == LineGraphics::On ? " line graphics on" : " line graphics off");
    }
}

TEST(RendererBlink, AttributeBitSevenBlinksOrBrightensTheBackground) {
    struct Case {
        uint8_t modeControl;
        uint8_t attribute;
        uint64_t frame;
        std::size_t foreground;
        std::size_t background;
    };
    const Case cases[] = {
        // Blink on: background from bits 4-6, bit 7 hides the foreground in
        // frames 32-63 of every 64.
        {0x0C, 0xE1, 0, 1, 6},  {0x0C, 0xE1, 31, 1, 6}, {0x0C, 0xE1, 32, 6, 6}, {0x0C, 0xE1, 63, 6, 6},
        {0x0C, 0xE1, 64, 1, 6}, {0x0C, 0xE1, 96, 6, 6}, {0x0C, 0x61, 32, 1, 6}, {0x0C, 0xF9, 40, 7, 7},
        // Blink off: bit 7 selects the bright backgrounds, nothing blinks.
        {0x04, 0xE1, 0, 1, 14}, {0x04, 0xE1, 32, 1, 14}, {0x04, 0xF9, 40, 9, 15}, {0x04, 0x61, 32, 1, 6},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        hideCursor(machine);
        writeAttribute(machine, 0x10, testCase.modeControl);
        loadGlyph(machine, 0x41, kAsymmetricGlyph);
        putCell(machine, 10, 10, 0x41, testCase.attribute);
        const uint32_t* pixels = machine.vga().renderStill(testCase.frame);
        EXPECT_EQ(checkCell(pixels, 10, 10, kAsymmetricGlyph, kTextColours[testCase.foreground],
                            kTextColours[testCase.background], false),
                  0)
            << "mode control " << int{testCase.modeControl} << " attribute " << int{testCase.attribute} << " frame "
            << testCase.frame;
    }
}

TEST(RendererCursor, DrawnOnItsLinesInTheForegroundAndBlinkingEvery16Frames) {
    struct Case {
        uint8_t start;
        uint8_t end;
        int firstLine;  // -1: no cursor
        int lastLine;
    };
    const Case cases[] = {
        {0x0D, 0x0E, 13, 14}, {0x00, 0x0F, 0, 15}, {0x05, 0x05, 5, 5},
        {0x0E, 0x0D, -1, -1},  // start after end
        {0x2D, 0x0E, -1, -1},  // disabled by bit 5
    };
    const uint64_t frames[] = {0, 15, 16, 31, 32, 47, 48};
    constexpr int kRow = 12, kColumn = 40;
    for (const Case& testCase : cases) {
        for (const uint64_t frame : frames) {
            pc::Machine machine;
            loadGlyph(machine, 0x41, kAsymmetricGlyph);
            for (int row = kRow - 1; row <= kRow + 1; ++row) {
                for (int column = kColumn - 1; column <= kColumn + 1; ++column) {
                    putCell(machine, row, column, 0x41, 0x2C);
                }
            }
            writeCrtc(machine, 0x0A, testCase.start);
            writeCrtc(machine, 0x0B, testCase.end);
            const uint16_t location = kRow * 80 + kColumn;
            writeCrtc(machine, 0x0E, static_cast<uint8_t>(location >> 8));
            writeCrtc(machine, 0x0F, static_cast<uint8_t>(location & 0xFF));
            const uint32_t* pixels = machine.vga().renderStill(frame);

            const bool shown = testCase.firstLine >= 0 && (frame / 16) % 2 == 0;
            std::array<uint8_t, 16> withCursor = kAsymmetricGlyph;
            bool cursorNinthDots = false;
            if (shown) {
                for (int line = testCase.firstLine; line <= testCase.lastLine; ++line) {
                    withCursor[static_cast<std::size_t>(line)] = 0xFF;
                }
                cursorNinthDots = true;
            }
            SCOPED_TRACE("cursor " + std::to_string(testCase.start) + "-" + std::to_string(testCase.end) + " frame " +
                         std::to_string(frame));
            // The cursor covers all nine dots of its lines; other lines of the
            // cell keep the glyph with a background 9th dot.
            int wrong = 0;
            for (int line = 0; line < 16; ++line) {
                const bool cursorLine = shown && line >= testCase.firstLine && line <= testCase.lastLine;
                for (int dot = 0; dot < 9; ++dot) {
                    const bool set = dot < 8 ? (withCursor[static_cast<std::size_t>(line)] & (0x80 >> dot)) != 0
                                             : cursorNinthDots && cursorLine;
                    const Rgb expected = set ? kTextColours[12] : kTextColours[2];
                    if (pixelAt(pixels, kColumn * 9 + dot, kRow * 16 + line) != expected) {
                        ++wrong;
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
            for (int row = kRow - 1; row <= kRow + 1; ++row) {
                for (int column = kColumn - 1; column <= kColumn + 1; ++column) {
                    if (row != kRow || column != kColumn) {
                        EXPECT_EQ(checkCell(pixels, row, column, kAsymmetricGlyph, kTextColours[12], kTextColours[2],
                                            false),
                                  0);
                    }
                }
            }
        }
    }
}

// A pattern that gives each code's glyph lines 0-31 a different byte.
uint8_t patternGlyphByte(int code, int line) {
    return static_cast<uint8_t>((code * 5 + line * 47) ^ (line * 16 + 3));
}

void loadPatternFont(pc::Machine& machine) {
    std::vector<uint8_t> font(256 * 16);
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < 16; ++line) {
            font[static_cast<std::size_t>(code * 16 + line)] = patternGlyphByte(code, line);
        }
    }
    machine.vga().loadGlyphs(0, 0, 256, 16, font.data());
}

// Cell n of text memory: its code and attribute vary along a row and from
// row to row. Attributes keep bit 7 clear.
uint8_t patternCode(uint32_t cell) { return static_cast<uint8_t>(cell * 37 + (cell / 80) * 11); }
uint8_t patternAttribute(uint32_t cell) {
    return static_cast<uint8_t>(((cell % 7) << 4) | (1 + (cell / 80) % 15));
}

void fillPatternText(pc::Machine& machine, uint32_t cells) {
    for (uint32_t cell = 0; cell < cells; ++cell) {
        putCell(machine, cell, patternCode(cell), patternAttribute(cell));
    }
}

// What pixel x of a line shows when that line draws glyph line glyphLine of
// the row starting at character address rowAddress.
Rgb expectedPatternPixel(uint32_t rowAddress, int glyphLine, int x) {
    const uint32_t cell = (rowAddress + static_cast<uint32_t>(x / 9)) % 0x4000;
    const uint8_t code = patternCode(cell);
    const uint8_t attribute = patternAttribute(cell);
    const uint8_t bits = glyphLine < 16 ? patternGlyphByte(code, glyphLine) : 0;
    const int dot = x % 9;
    const bool set = dot < 8 ? (bits & (0x80 >> dot)) != 0 : code >= 0xC0 && code <= 0xDF && (bits & 1) != 0;
    return set ? kTextColours[attribute & 0x0F] : kTextColours[(attribute >> 4) & 0x07];
}

TEST(RendererCellHeight, MaximumScanLineOneShows200RowsOfTwoLines) {
    pc::Machine machine;
    hideCursor(machine);
    loadPatternFont(machine);
    fillPatternText(machine, 0x4000);
    writeCrtc(machine, 0x09, 0x41);  // bit 6 kept as mode 3 has it; 2-line cells
    const uint32_t* pixels = machine.vga().renderStill(0);

    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        const auto rowAddress = static_cast<uint32_t>(y / 2 * 80);
        for (int x = 0; x < kWidth; ++x) {
            if (pixelAt(pixels, x, y) != expectedPatternPixel(rowAddress, y % 2, x) && wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Row 199 is the last shown: it ends at byte 32,000 of text memory.
    EXPECT_EQ(expectedPatternPixel(199 * 80, 1, 0), pixelAt(pixels, 0, 399));
}

TEST(RendererPresetRowScan, RaisesThePictureByWholeLinesAndBytePansByCharacters) {
    struct Case {
        uint8_t preset;
        int lines;       // bits 0-4
        uint32_t skip;   // bits 5-6, in characters
    };
    const Case cases[] = {{0x00, 0, 0}, {0x01, 1, 0}, {0x05, 5, 0}, {0x0F, 15, 0}, {0x21, 1, 1}, {0x43, 3, 2}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        hideCursor(machine);
        loadPatternFont(machine);
        fillPatternText(machine, 27 * 80);
        writeCrtc(machine, 0x08, testCase.preset);
        const uint32_t* pixels = machine.vga().renderStill(0);

        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const int scanned = y + testCase.lines;
            const uint32_t rowAddress = testCase.skip + static_cast<uint32_t>(scanned / 16) * 80;
            for (int x = 0; x < kWidth; ++x) {
                if (pixelAt(pixels, x, y) != expectedPatternPixel(rowAddress, scanned % 16, x) && wrong++ == 0) {
                    ADD_FAILURE() << "preset " << int{testCase.preset} << ": first wrong pixel at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "preset " << int{testCase.preset};
    }
}

// Double scanning (CRTC 0x09 bit 7) shows each line of the row scan counter
// twice; the line compare (0x18, bit 8 in 0x07 bit 4, bit 9 in 0x09 bit 6)
// starts the display again from address 0 and row scan 0 after the line it
// names (IBM VGA technical reference, CRT controller registers; FreeVGA,
// "Line Compare Register"). Mode 3 has 0x09 = 0x4F, 0x07 = 0x1F and 0x18 =
// 0xFF: no double scan, line compare 1023, beyond the frame.
TEST(RendererScanLines, DoubleScanAndTheLineCompareAsRegistersSetThem) {
    struct Case {
        const char* name;
        uint8_t maximumScanLine;  // 0x09
        uint8_t overflow;         // 0x07
        uint8_t lineCompare;      // 0x18
        uint16_t startAddress;
        int splitAfter;  // the last line before the split; -1: none
        bool doubled;
    };
    const Case cases[] = {
        {"mode 3 as set", 0x4F, 0x1F, 0xFF, 0, -1, false},
        {"double scan", 0xCF, 0x1F, 0xFF, 0, -1, true},
        {"line compare 99 with the start address on row 3", 0x0F, 0x0F, 99, 240, 99, false},
        {"line compare 300 through its bit 8", 0x0F, 0x1F, 44, 160, 300, false},
        {"bit 9 set puts line compare past the frame", 0x4F, 0x0F, 99, 160, -1, false},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        hideCursor(machine);
        loadPatternFont(machine);
        fillPatternText(machine, 0x4000);
        writeCrtc(machine, 0x11, 0x0E);  // write protection off, so 0x07 takes the value
        writeCrtc(machine, 0x07, testCase.overflow);
        writeCrtc(machine, 0x09, testCase.maximumScanLine);
        writeCrtc(machine, 0x18, testCase.lineCompare);
        writeCrtc(machine, 0x0C, static_cast<uint8_t>(testCase.startAddress >> 8));
        writeCrtc(machine, 0x0D, static_cast<uint8_t>(testCase.startAddress & 0xFF));
        machine.advanceTo(machine.nowNs() + 2 * pc::vga::kFrameNsApprox);  // latched at a retrace
        ASSERT_EQ(machine.vga().latchedStartAddress(), testCase.startAddress) << testCase.name;
        const uint32_t* pixels = machine.vga().renderStill(0);

        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const bool split = testCase.splitAfter >= 0 && y > testCase.splitAfter;
            const int scanned = split ? y - testCase.splitAfter - 1 : (testCase.doubled ? y / 2 : y);
            const uint32_t rowAddress = (split ? 0u : testCase.startAddress) + static_cast<uint32_t>(scanned / 16) * 80;
            for (int x = 0; x < kWidth; ++x) {
                if (pixelAt(pixels, x, y) != expectedPatternPixel(rowAddress, scanned % 16, x) && wrong++ == 0) {
                    ADD_FAILURE() << testCase.name << ": first wrong pixel at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << testCase.name;
    }
}

// The row scan counter is five bits and restarts only when it equals the
// maximum scan line (IBM VGA technical reference, CRT controller: "Preset
// Row Scan", "Maximum Scan Line"): a preset above the cell height (RollIn's
// presets 14 and 15 on 14-line cells) runs the first row on through scan
// lines 16-31 (blank in an 8x16 font's 32-byte glyph slots) and round to
// 0-13, 32 lines in all, before the 14-line rows follow.
TEST(RendererPresetRowScan, APresetAboveTheCellHeightRunsTheFirstRowRoundThe32Lines) {
    for (const uint8_t preset : {uint8_t{14}, uint8_t{15}}) {
        pc::Machine machine;
        hideCursor(machine);
        loadPatternFont(machine);
        fillPatternText(machine, 40 * 80);
        writeCrtc(machine, 0x09, 0x4D);  // 14-line cells
        writeCrtc(machine, 0x08, preset);
        const uint32_t* pixels = machine.vga().renderStill(0);

        const int firstRowLines = 32 - preset + 14;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            const bool firstRow = y < firstRowLines;
            const int glyphLine = firstRow ? (preset + y) % 32 : (y - firstRowLines) % 14;
            const uint32_t rowAddress = firstRow ? 0u : static_cast<uint32_t>(1 + (y - firstRowLines) / 14) * 80;
            for (int x = 0; x < kWidth; ++x) {
                if (pixelAt(pixels, x, y) != expectedPatternPixel(rowAddress, glyphLine, x) && wrong++ == 0) {
                    ADD_FAILURE() << "preset " << int{preset} << ": first wrong pixel at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "preset " << int{preset};
    }
}

TEST(RendererColours, TextColoursGoThroughPaletteRegistersAndTheDac) {
    pc::Machine machine;
    hideCursor(machine);
    writeAttribute(machine, 0x10, 0x04);  // blink off: 16 backgrounds
    std::array<uint8_t, 16> solid{};
    solid.fill(0xFF);
    loadGlyph(machine, 0xDB, solid);
    for (int colour = 0; colour < 16; ++colour) {
        putCell(machine, 5, colour, ' ', static_cast<uint8_t>(colour << 4));
        putCell(machine, 6, colour, 0xDB, static_cast<uint8_t>(colour));
    }
    const uint32_t* pixels = machine.vga().renderStill(0);
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(pixelAt(pixels, colour * 9 + 4, 5 * 16 + 7), kTextColours[static_cast<std::size_t>(colour)])
            << "background " << colour;
        EXPECT_EQ(pixelAt(pixels, colour * 9 + 8, 6 * 16 + 7), kTextColours[static_cast<std::size_t>(colour)])
            << "foreground " << colour;
    }

    // Palette registers choose the DAC entry: colour 6 made white, colour 1
    // made the brown of entry 0x14.
    writeAttribute(machine, 0x06, 0x3F);
    writeAttribute(machine, 0x01, 0x14);
    pixels = machine.vga().renderStill(0);
    EXPECT_EQ(pixelAt(pixels, 6 * 9 + 4, 5 * 16 + 7), kTextColours[15]);
    EXPECT_EQ(pixelAt(pixels, 1 * 9 + 4, 6 * 16 + 7), kTextColours[6]);
}

TEST(RendererColours, SixBitDacValuesExpandToEightBits) {
    struct Case {
        std::array<uint8_t, 3> dac;
        Rgb shown;
    };
    const Case cases[] = {
        {{1, 31, 62}, {4, 125, 251}},
        {{0, 63, 32}, {0, 255, 130}},
        {{21, 42, 0}, {85, 170, 0}},
        {{63, 2, 33}, {255, 8, 134}},
    };
    for (const Case& testCase : cases) {
        pc::Machine machine;
        hideCursor(machine);
        putCell(machine, 3, 3, ' ', 0x60);
        writeDacEntry(machine, 0x14, testCase.dac[0], testCase.dac[1], testCase.dac[2]);
        const uint32_t* pixels = machine.vga().renderStill(0);
        EXPECT_EQ(pixelAt(pixels, 3 * 9 + 2, 3 * 16 + 2), testCase.shown)
            << int{testCase.dac[0]} << "," << int{testCase.dac[1]} << "," << int{testCase.dac[2]};
    }
}

// Keeps a copy of each frame handed out.
class FrameCapture : public pc::MachineObserver {
public:
    struct Captured {
        std::vector<uint32_t> pixels;
        bool changed = true;
        uint64_t readyNs = 0;
    };
    void onFrame(const pc::vga::Frame& frame) override {
        Captured& captured = frames[frame.number];
        captured.pixels.assign(frame.rgba(), frame.rgba() + kWidth * kHeight);
        captured.changed = frame.changed;
        captured.readyNs = frame.readyNs;
    }
    std::map<uint64_t, Captured> frames;
};

// Rows of blank cells, row r with background r % 8: a start address one row
// on moves every colour band up by 16 lines.
TEST(RendererStartAddress, IsLatchedAtVerticalRetrace) {
    struct Case {
        uint64_t writeLine;  // in frame 2
        uint64_t firstFrameShown;
    };
    const Case cases[] = {{100, 3}, {405, 3}, {411, 3}, {413, 4}, {420, 4}};
    for (const Case& testCase : cases) {
        pc::Machine machine;
        FrameCapture capture;
        machine.addObserver(&capture);
        hideCursor(machine);
        for (int row = 0; row < 27; ++row) {
            for (int column = 0; column < 80; ++column) {
                putCell(machine, row, column, ' ', static_cast<uint8_t>((row % 8) << 4 | 0x0F));
            }
        }
        machine.advanceTo(pc::vga::timeOfLine(2, testCase.writeLine));
        writeCrtc(machine, 0x0C, 0x00);
        writeCrtc(machine, 0x0D, 80);
        machine.advanceTo(pc::vga::timeOfLine(5, 0));

        for (uint64_t frame = 2; frame <= 4; ++frame) {
            ASSERT_EQ(capture.frames.count(frame), 1u);
            const int rowsUp = frame >= testCase.firstFrameShown ? 1 : 0;
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y) {
                const Rgb expected = kTextColours[static_cast<std::size_t>((y / 16 + rowsUp) % 8)];
                wrong += pixelAt(capture.frames[frame].pixels.data(), 0, y) != expected ? 1 : 0;
                wrong += pixelAt(capture.frames[frame].pixels.data(), kWidth - 1, y) != expected ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0) << "write at line " << testCase.writeLine << ", frame " << frame;
        }
    }
}

// A register written in mid-frame shows from the line where the beam is:
// the offset (0x13, the row pitch in words) changed while row 12 is drawn
// moves the rows from 13 on, and none of those above.
TEST(RendererMidFrame, ACrtcWriteShowsFromTheLineWhereItHappens) {
    pc::Machine machine;
    hideCursor(machine);
    loadPatternFont(machine);
    fillPatternText(machine, 0x4000);
    FrameCapture capture;
    machine.addObserver(&capture);
    const uint64_t frame = pc::vga::beamAt(machine.nowNs()).frame + 2;
    machine.advanceTo(pc::vga::timeOfLine(frame, 200));  // row 12's ninth line
    writeCrtc(machine, 0x13, 0x50);                       // 160 characters a row
    machine.advanceTo(pc::vga::timeOfLine(frame + 1, 0));
    ASSERT_EQ(capture.frames.count(frame), 1u);
    const uint32_t* pixels = capture.frames[frame].pixels.data();

    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        const int row = y / 16;
        const uint32_t rowAddress = row <= 12 ? static_cast<uint32_t>(row) * 80
                                              : 12 * 80 + static_cast<uint32_t>(row - 12) * 160;
        for (int x = 0; x < kWidth; ++x) {
            if (pixelAt(pixels, x, y) != expectedPatternPixel(rowAddress, y % 16, x) && wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The BIOS scroll (INT 10h AH=06h) copies the screen a byte at a time, at
// the text block rate (0.5 us a byte): 2 ms for the whole screen, while the
// beam draws some 60 lines. Started at the top of a frame, the beam overtakes
// it: a line shows the copy as far as it had got when the beam left the
// line's last dot (about 23 cells on row 0's first line, 55 on its second),
// and the rows below it the screen moved.
TEST(RendererMidFrame, ABiosScrollRacingTheBeamShowsTheScreenPartMoved) {
    pc::Machine machine;
    hideCursor(machine);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            putCell(machine, row, column, ' ', static_cast<uint8_t>((row % 8) << 4 | 0x0F));
        }
    }
    FrameCapture capture;
    machine.addObserver(&capture);
    const uint64_t frame = pc::vga::beamAt(machine.nowNs()).frame + 2;
    machine.advanceTo(pc::vga::timeOfLine(frame, 0));
    hw::RegisterSet registers;
    registers.ax = 0x0601;  // one line up, the whole screen
    registers.bx = 0x0700;
    registers.cx = 0x0000;
    registers.dx = 0x184F;
    machine.softwareInterrupt(0x10, registers);
    machine.advanceTo(pc::vga::timeOfLine(frame + 2, 0));
    ASSERT_EQ(capture.frames.count(frame), 1u);
    ASSERT_EQ(capture.frames.count(frame + 1), 1u);
    const uint32_t* racing = capture.frames[frame].pixels.data();
    const uint32_t* after = capture.frames[frame + 1].pixels.data();

    const Rgb before = kTextColours[0];
    const Rgb moved = kTextColours[1];
    struct Sample {
        int column;
        int line;
        Rgb expected;
    };
    const Sample torn[] = {
        {0, 0, moved},  {22, 0, moved}, {24, 0, before}, {79, 0, before},
        {54, 1, moved}, {56, 1, before}, {79, 2, moved},
    };
    for (const Sample& sample : torn) {
        EXPECT_EQ(pixelAt(racing, sample.column * 9 + 4, sample.line), sample.expected)
            << "column " << sample.column << ", line " << sample.line;
    }
    for (int y = 16; y < 24 * 16; ++y) {
        const Rgb expected = kTextColours[static_cast<std::size_t>((y / 16 + 1) % 8)];
        ASSERT_EQ(pixelAt(racing, kWidth - 1, y), expected) << "line " << y;
        ASSERT_EQ(pixelAt(after, kWidth - 1, y), expected) << "line " << y;
    }
    EXPECT_EQ(pixelAt(after, kWidth - 1, 1), moved);
    EXPECT_EQ(pixelAt(after, 0, 24 * 16), kTextColours[0]) << "the row brought in is blank";
}

// The CRT controller stops the display after the vertical display end
// (CRTC 0x12 with overflow bits 8 and 9): the lines below it show the
// overscan colour (attribute 0x11, black here), not more text.
TEST(RendererDisplayEnd, LinesPastTheVerticalDisplayEndShowTheOverscanColour) {
    pc::Machine machine;
    hideCursor(machine);
    for (int cell = 0; cell < 0x4000; ++cell) {
        putCell(machine, static_cast<uint32_t>(cell), ' ', 0x1F);
    }
    writeCrtc(machine, 0x12, 0x87);  // 392 lines, as a 14-line font load leaves it
    const uint32_t* pixels = machine.vga().renderStill(0);
    EXPECT_EQ(pixelAt(pixels, 100, 391), kTextColours[1]);
    for (int y = 392; y < kHeight; ++y) {
        EXPECT_EQ(pixelAt(pixels, 100, y), kTextColours[0]) << "line " << y;
    }
}

}  // namespace

// 8-dot cells (the sequencer's clocking mode bit 0) make a 640-dot frame of
// the same 80 columns; past them, to the end of the stored line, the border.
TEST(RendererCellWidth, EightDotCellsShow80ColumnsIn640Dots) {
    for (const bool eightDots : {false, true}) {
        pc::Machine machine;
        hideCursor(machine);
        writeAttribute(machine, 0x11, 0x04);  // a red border, to tell from the black background
        if (eightDots) {
            machine.writePort(0x3C4, 0x01);
            machine.writePort(0x3C5, 0x01);
        }
        loadGlyph(machine, 0x41, kAsymmetricGlyph);
        putCell(machine, 3, 79, 0x41, 0x1E);
        int width = 0;
        machine.vga().setFrameSink([&width](const pc::vga::Frame& frame) { width = frame.width; });
        machine.advanceTo(pc::vga::timeOfLine(2, 0));
        const uint32_t* pixels = machine.vga().renderStill(2);
        const int cellWidth = eightDots ? 8 : 9;
        EXPECT_EQ(width, eightDots ? 640 : 720);
        for (int line = 0; line < 16; ++line) {
            for (int dot = 0; dot < 8; ++dot) {
                const bool set = (kAsymmetricGlyph[static_cast<std::size_t>(line)] & (0x80 >> dot)) != 0;
                ASSERT_EQ(pixelAt(pixels, 79 * cellWidth + dot, 3 * 16 + line), set ? kTextColours[14] : kTextColours[1])
                    << (eightDots ? "8" : "9") << "-dot cells, line " << line << " dot " << dot;
            }
        }
        if (eightDots) {
            EXPECT_EQ(pixelAt(pixels, 640, 3 * 16), kTextColours[4]);
            EXPECT_EQ(pixelAt(pixels, 719, 399), kTextColours[4]);
        }
    }
}
