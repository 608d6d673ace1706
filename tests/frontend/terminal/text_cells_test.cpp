/*
 * Checks how a VGA frame is reduced to 80 columns by 25 rows of cells, each a character with two
 * colours. Most tests write text memory, CRTC registers or the DAC in a routine run on the
 * machine, whose observer keeps the latest frame; textCellsOf then reads that copy together with
 * the machine's VGA. The last test hands it a synthetic picture instead and runs no routine.
 */
#include "frontend/terminal/text_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/hw/hw.h"
#include "pc/machine.h"
#include "pc/vga/registers.h"
#include "support/player_fixture.h"
#include "support/synthetic_frame.h"

namespace {

using frontend::TextCell;
using frontend::TextScreen;
using pc::vga::packRgba;

// Keeps a copy of the last frame, its line sources included.
class LastFrame : public pc::MachineObserver, private pc::vga::FramePixels {
public:
    void onFrame(const pc::vga::Frame& frame) override {
        pixels.assign(frame.rgba(), frame.rgba() + pc::vga::kFrameWidth * pc::vga::kFrameHeight);
        lines.assign(frame.lines, frame.lines + pc::vga::kFrameHeight);
        // The frame points to its pixels and lines rather than holding them, so the copy's
        // pointers are turned to the vectors filled above. This has to follow the plain
        // assignment, which would overwrite them.
        copy = frame;
        copy.pixels = this;
        copy.lines = lines.data();
    }
    const uint32_t* rgba() const override { return pixels.data(); }
    pc::vga::Frame copy;
    std::vector<uint32_t> pixels;
    std::vector<pc::vga::LineSource> lines;
};

class TextCellsTest : public testing_support::PlayerTest {
protected:
    TextCellsTest() { machine.addObserver(&last); }

    // Runs `setUp` in the program, then lets a whole frame pass.
    template <typename SetUp>
    TextScreen cellsAfter(SetUp&& setUp) {
        // The wait is part of the routine, so a frame drawn after the writes reaches the observer
        // before the cells are read.
        runRoutine([&] {
            setUp();
            hw::busyWork(30'000);
        });
        TextScreen screen{};
        frontend::textCellsOf(last.copy, machine.vga(), screen);
        return screen;
    }
    static const TextCell& at(const TextScreen& screen, int column, int row) {
        return screen[static_cast<std::size_t>(row * 80 + column)];
    }
    static void writeCell(int column, int row, uint8_t code, uint8_t attribute) {
        // A cell takes two bytes, code then attribute: column 2 of row 5 starts at (5 * 80 + 2) *
        // 2 = 804, with its attribute at 805.
        const auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
        hw::writeText(offset, code);
        hw::writeText(static_cast<uint16_t>(offset + 1), attribute);
    }
    static void writeCrtc(uint8_t index, uint8_t value) {
        hw::writePort(0x3D4, index);
        hw::writePort(0x3D5, value);
    }

    LastFrame last;
};

TEST_F(TextCellsTest, CellsShowTheCharactersAndTheirColoursThroughTheDac) {
    const TextScreen screen = cellsAfter([] {
        writeCell(0, 5, 0xB1, 0x1E);  // yellow on blue
        writeCell(1, 5, 0x00, 0x07);
        // Attribute 4F is background 4, red, behind foreground F, white.
        writeCell(2, 5, 0x01, 0x4F);
    });
    // The power-on screen's first line.
    EXPECT_EQ(at(screen, 0, 0).character, U'C');
    EXPECT_EQ(at(screen, 2, 0).character, U'\\');
    EXPECT_EQ(at(screen, 0, 0).foreground, packRgba(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(at(screen, 0, 0).background, packRgba(0, 0, 0));
    EXPECT_EQ(at(screen, 0, 5), (TextCell{U'\u2592', packRgba(0xFF, 0xFF, 0x55), packRgba(0, 0, 0xAA)}));
    EXPECT_EQ(at(screen, 1, 5).character, U' ');  // code 0 is blank
    EXPECT_EQ(at(screen, 2, 5), (TextCell{U'\u263A', packRgba(0xFF, 0xFF, 0xFF), packRgba(0xAA, 0, 0)}));
}

TEST_F(TextCellsTest, ColoursFollowTheDac) {
    const TextScreen screen = cellsAfter([] {
        writeCell(0, 5, 'x', 0x07);
        hw::writePort(0x3C8, 7);  // attribute colour 7 is DAC entry 7
        // The three writes set red, green and blue in turn, six bits each, so 63 comes out as FF.
        hw::writePort(0x3C9, 63);
        hw::writePort(0x3C9, 0);
        hw::writePort(0x3C9, 32);
    });
    EXPECT_EQ(at(screen, 0, 5).foreground, packRgba(0xFF, 0, pc::vga::expandSixBits(32)));
}

TEST_F(TextCellsTest, BlinkingCharactersVanishInTheOffPhase) {
    const TextScreen screen = cellsAfter([] {
        writeCell(0, 5, 'b', 0x9E);  // blinking yellow on blue
        hw::busyWork(600'000);        // past frame 32: the off phase
    });
    // Blinking follows the frame number; in an on phase the comparison below would prove nothing.
    ASSERT_FALSE(pc::vga::blinkPhaseOn(last.copy.number));
    EXPECT_EQ(at(screen, 0, 5).foreground, at(screen, 0, 5).background);
    EXPECT_EQ(at(screen, 0, 5).background, packRgba(0, 0, 0xAA));  // bit 7 is blink, not intensity
}

TEST_F(TextCellsTest, APresetRowScanShowsTheRowAtEachCellsMiddle) {
    const TextScreen screen = cellsAfter([] {
        writeCell(0, 1, 'r', 0x07);
        writeCrtc(pc::vga::crtc::kPresetRowScan, 9);  // the picture rises 9 lines
    });
    EXPECT_EQ(at(screen, 0, 0).character, U'r');
}

TEST_F(TextCellsTest, LinesPastTheDisplayEndShowTheBorder) {
    const TextScreen screen = cellsAfter([] {
        writeCell(0, 24, 'z', 0x07);
        writeCrtc(pc::vga::crtc::kVerticalDisplayEnd, 100);
    });
    EXPECT_EQ(at(screen, 0, 24).character, U' ');
    EXPECT_EQ(at(screen, 0, 24).background, packRgba(0, 0, 0));
    EXPECT_EQ(at(screen, 0, 0).character, U'C');
}

// A line that shows no text (a graphics mode's, the border's) gives each
// cell the colour at its middle dot: dot 4 of 9, or of 8 in a frame of
// 8-dot cells, whose 80th cell ends at dot 640.
TEST_F(TextCellsTest, CellsWithoutTextTakeTheColourAtTheMiddleOfTheirDots) {
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        SCOPED_TRACE(width);
        const testing_support::SyntheticFrame picture(width);
        TextScreen screen{};
        frontend::textCellsOf(picture.frame(), machine.vga(), screen);
        const int cellWidth = width / 80;
        for (const int row : {0, 24}) {
            for (const int column : {0, 1, 40, 79}) {
                // Column 79 is sampled at dot 79 * 9 + 4 = 715, or at 79 * 8 + 4 = 636 in the
                // narrower frame.
                EXPECT_EQ(at(screen, column, row).background,
                          testing_support::syntheticColour(column * cellWidth + cellWidth / 2, row * 16 + 8))
                    << "column " << column << " row " << row;
                EXPECT_EQ(at(screen, column, row).character, U' ');
            }
        }
    }
}

}  // namespace
