/*
 * These tests play the whole player on an emulated PC with art that has its own colours, cells,
 * font or height, and compare what the machine shows with a picture worked out separately. The
 * function artCell is the one source of the art: ArtRunTest writes its cells into the block and
 * the extension, and ExpectedPicture works out the pixels from the same cells. Observers collect
 * frames, palette entries or text memory while the run goes on, so each is added to the machine
 * before play is called. The first read of keyboard port 0x60 marks the start of the wait.
 */
#include "core/player/art_display.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/player_program.h"
#include "formats/block_extension.h"
#include "formats/presentation_options.h"
#include "pc/bios/default_font.h"
#include "pc/bios/default_palette.h"
#include "pc/vga/frame.h"
#include "support/frame_pixels.h"
#include "support/player_fixture.h"
#include "support/tall_screens.h"

namespace {

namespace extension = formats::extension;
using testing_support::artDisplayExtension;
using testing_support::PlayerTest;
using testing_support::Rgb;

// Flag bits of the extension, joined with | in the cases below.
constexpr uint8_t kIce = extension::kIceColours;
constexpr uint8_t kOwnPalette = extension::kOwnPalette;
constexpr uint8_t kEightDots = extension::kEightDotCells;
constexpr uint8_t kVideoInterrupt = 0x10;
// The DAC entries mode 3's attribute palette registers select for colours 0-15.
constexpr std::array<uint8_t, 16> kMode3Entries = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// A cell of the art: characters that differ from cell to cell, every
// background colour (bright ones, attribute bit 7, on every other column
// pair) with a foreground unlike it.
std::array<uint8_t, 2> artCell(int row, int column) {
    const auto background = static_cast<uint8_t>((column + row) % 16);
    // The step from background to foreground is 1 to 15 and so never a full turn of 16, which
    // keeps the two apart in every cell. Row 2, column 5 has background 7 and foreground 10,
    // attribute 0x7A.
    const auto foreground = static_cast<uint8_t>((background + 1 + row % 15) % 16);
    return {static_cast<uint8_t>((row * 11 + column * 3 + 1) & 0xFF), static_cast<uint8_t>(background << 4 | foreground)};
}

// The extension's colour c (tall_screens.h), or mode 3's.
Rgb colourOf(uint8_t colour, bool ownPalette) {
    // The extension's own palette is a formula, so that each colour differs from the others:
    // colour 10 is red 10, green 53, blue 40, before six bits are widened to eight.
    if (ownPalette) {
        return Rgb{pc::vga::expandSixBits(colour), pc::vga::expandSixBits(static_cast<uint8_t>(63 - colour)),
                   pc::vga::expandSixBits(static_cast<uint8_t>(colour * 4 % 64))};
    }
    // Without it a colour goes through the attribute palette first: colour 6 is looked up at DAC
    // entry 0x14, not at entry 6.
    const pc::vga::DacEntry entry = pc::bios::mode3DacEntry(kMode3Entries[colour]);
    return Rgb{pc::vga::expandSixBits(entry.red), pc::vga::expandSixBits(entry.green),
               pc::vga::expandSixBits(entry.blue)};
}

// One way to play the art and what it should look like. The rows, flags, font height and effects
// go into the program; width, displayRows and cellHeight are only expectations and must be worked
// out by hand to agree with them. The defaults describe plain art: 25 rows of 16-line cells.
struct ArtCase {
    // Also the end of the test's name, so it must be unique and made of letters and digits.
    std::string name;
    uint16_t rows = 0;  // the extension's tall screen
    uint8_t flags = 0;
    uint8_t fontHeight = 0;
    int width = pc::vga::kFrameWidth;  // what the frames show
    int displayRows = 25;
    int cellHeight = 16;
    uint8_t openEffect = 0;
    uint8_t revealEffect = formats::kFadeIn;
};

// The test library finds this by the argument's type and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ArtCase& art, std::ostream* out) { *out << art.name; }

// The picture the art should show, pixel by pixel (-1: either colour, a
// blinking foreground), over the display's rows.
class ExpectedPicture {
public:
    explicit ExpectedPicture(const ArtCase& art) : art_(art) {}

    // The colour of a pixel of the display, false for one the test does not
    // look at (a blinking foreground).
    bool colourAt(int x, int y, Rgb& colour) const {
        // The frame's width tells the cell's: 8 dots at the narrower width, else 9.
        const int cellWidth = art_.width == pc::vga::kEightDotFrameWidth ? 8 : 9;
        const int row = y / art_.cellHeight;
        const int line = y % art_.cellHeight;
        const int column = x / cellWidth;
        const int dot = x % cellWidth;
        std::array<uint8_t, 2> cell = {' ', 0x07};
        // The first 25 rows are in the block's image even when the extension has no rows. Rows
        // below come from the extension, and those it does not reach stay blank: with 14-line
        // cells and no tall screen, rows 25 to 27 are spaces.
        if (row < 25 || row < art_.rows) {
            cell = artCell(row, column);
        }
        // A font lower than the limit is passed over and the art keeps the default 8x16 font, as
        // the case with height 3 expects.
        const bool ownFont = art_.fontHeight >= core::kLowestArtFontHeight;
        const uint8_t glyphLine = ownFont ? static_cast<uint8_t>(cell[0] ^ line)
                                          : pc::bios::kDefaultFont8x16[cell[0] * 16 + line];
        const bool lineGraphics = cell[0] >= 0xC0 && cell[0] <= 0xDF;
        // Bit 7 is the leftmost dot. The ninth dot has no bit of its own: for characters 0xC0 to
        // 0xDF it repeats the eighth, so that lines join up, and for others it is background.
        const bool on = dot < 8 ? ((glyphLine >> (7 - dot)) & 1) != 0 : lineGraphics && (glyphLine & 1) != 0;
        const bool ice = (art_.flags & kIce) != 0;
        const bool blinking = !ice && (cell[1] & 0x80) != 0;
        // Only the foreground dots of a blinking cell are left out; its background is still
        // compared.
        if (on && blinking) {
            return false;
        }
        // With ice colours the background takes all four upper bits, without them three: attribute
        // 0xC3 has background 12 or 4.
        const auto index = static_cast<uint8_t>(on ? cell[1] & 0x0F : ice ? cell[1] >> 4 : (cell[1] >> 4) & 0x07);
        colour = colourOf(index, (art_.flags & kOwnPalette) != 0);
        return true;
    }

private:
    ArtCase art_;
};

// Compares the frames of the wait's first 65 (two blink periods and more)
// with the picture, as they come.
class WaitFrames : public pc::MachineObserver {
public:
    explicit WaitFrames(const ArtCase& art) : art_(art), expected_(art) {}

    void onPortRead(uint64_t timeNs, uint16_t port, uint8_t) override {
        // Zero stands for a wait not yet begun, so only the first read sets the time.
        if (port == 0x60 && waitNs_ == 0) {
            waitNs_ = timeNs;
        }
    }
    // Frames begun once the wait has, whole pictures of it.
    void onFrame(const pc::vga::Frame& frame) override {
        // A frame begun before the wait may still hold part of the reveal effect, so it is not
        // counted.
        if (waitNs_ == 0 || frame.startNs < waitNs_ || compared >= 65) {
            return;
        }
        ++compared;
        widths.push_back(frame.width);
        const uint32_t* pixels = frame.rgba();
        const int shownLines = art_.displayRows * art_.cellHeight;
        for (int y = 0; y < shownLines; ++y) {
            const pc::vga::LineSource& source = frame.lines[y];
            if (!source.text || source.rowAddress != static_cast<uint32_t>(y / art_.cellHeight * 80) ||
                source.rowScan != y % art_.cellHeight) {
                noteMismatch(frame, "line " + std::to_string(y) + " shows row address " +
                                        std::to_string(source.rowAddress) + " scan " + std::to_string(source.rowScan));
                return;
            }
            for (int x = 0; x < frame.width; ++x) {
                Rgb wanted;
                // The expected colour is asked for first: when that returns false, wanted has not
                // been filled in.
                if (expected_.colourAt(x, y, wanted) && testing_support::pixelAt(pixels, x, y) != wanted) {
                    const Rgb shown = testing_support::pixelAt(pixels, x, y);
                    noteMismatch(frame, "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                                            std::to_string(shown.red) + "," + std::to_string(shown.green) + "," +
                                            std::to_string(shown.blue) + ", not " + std::to_string(wanted.red) +
                                            "," + std::to_string(wanted.green) + "," + std::to_string(wanted.blue));
                    return;
                }
            }
        }
        if (shownLines < pc::vga::kFrameHeight && frame.lines[shownLines].text) {
            noteMismatch(frame, "line " + std::to_string(shownLines) + " is past the display's end but shows text");
        }
    }

    int compared = 0;
    int mismatched = 0;
    std::string firstMismatch;
    std::vector<int> widths;

private:
    void noteMismatch(const pc::vga::Frame& frame, const std::string& what) {
        // Later mismatches are counted, but only the first is described; the later ones often
        // follow from it.
        if (mismatched++ == 0) {
            firstMismatch = "frame " + std::to_string(frame.number) + ": " + what;
        }
    }

    ArtCase art_;
    ExpectedPicture expected_;
    uint64_t waitNs_ = 0;
};

// Plays the art: the block's image and the extension's cells made of
// artCell, no prompt, Enter 2 seconds into the wait.
class ArtRunTest : public PlayerTest {
protected:
    // The art's extension, its cells and the block's image made of artCell.
    std::vector<uint8_t> artExtension(const ArtCase& art) {
        std::vector<uint8_t> bytes = artDisplayExtension(art.rows, art.flags, art.fontHeight);
        // The cells come after the font, which takes 256 characters of fontHeight bytes each: 2048
        // bytes at height 8, none at height 0.
        const std::size_t cellsAt = extension::kFontAtVersion2 + std::size_t{art.fontHeight} * 256;
        for (int row = 0; row < art.rows; ++row) {
            for (int column = 0; column < 80; ++column) {
                const auto cell = artCell(row, column);
                // A row is 160 bytes, a character and an attribute for each of 80 columns. With no
                // rows the loop leaves the bytes as they are.
                bytes[cellsAt + static_cast<std::size_t>(row * 160 + column * 2)] = cell[0];
                bytes[cellsAt + static_cast<std::size_t>(row * 160 + column * 2) + 1] = cell[1];
            }
        }
        return bytes;
    }

    // Builds the block and the extension, queues Enter and runs the player to its end. Whatever a
    // test wants to watch or change in the machine has to be in place before this call, as nothing
    // is left to see in the run once it returns.
    pc::RunResult play(const ArtCase& art, uint8_t openEffect, uint8_t revealEffect, uint8_t closeEffect) {
        auto block = testing_support::builtInBlock();
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 80; ++column) {
                const auto cell = artCell(row, column);
                block[core::kScreenImageOffset + static_cast<std::size_t>(row * 160 + column * 2)] = cell[0];
                block[core::kScreenImageOffset + static_cast<std::size_t>(row * 160 + column * 2) + 1] = cell[1];
            }
        }
        block[core::kOptionsOffset + core::kOpenEffectIndex] = openEffect;
        block[core::kOptionsOffset + core::kRevealEffectIndex] = revealEffect;
        block[core::kOptionsOffset + core::kCloseEffectIndex] = closeEffect;
        block[core::kOptionsOffset + core::kPromptRowIndex] = 0;
        useBlock(block);
        // Two seconds leave room for the 65 frames compared, which take under one second at about
        // 70 frames a second.
        pressEnterAfterFirstKeyboardRead(2'000'000'000);
        // Held by the fixture and not by a local, so the bytes outlast the run.
        extension_ = artExtension(art);
        pc::ProgramImage program = app::playerProgram();
        program.extension = extension_;
        return machine.run(program);
    }

    std::vector<uint8_t> extension_;  // the program's, for the whole run
};

class ArtDisplayTest : public ArtRunTest, public ::testing::WithParamInterface<ArtCase> {};

TEST_P(ArtDisplayTest, TheWaitShowsTheArtInItsColoursCellsAndFontWithoutBlinking) {
    const ArtCase& art = GetParam();
    WaitFrames frames(art);
    machine.addObserver(&frames);
    const pc::RunResult result = play(art, art.openEffect, art.revealEffect, 0);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    // Counting stops at 65, so any other number means that the wait was too short or never seen,
    // and no mismatch would then prove little.
    EXPECT_EQ(frames.compared, 65);
    EXPECT_EQ(frames.mismatched, 0) << frames.firstMismatch;
    for (int width : frames.widths) {
        ASSERT_EQ(width, art.width);
    }
}

// Fields are given in the struct's order. The display's rows are as many whole cells as fit in 400
// lines: 25 of 16 lines, 28 of 14, 50 of 8. A tall screen of 60 rows therefore still shows 50
// here. The function at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Fields, ArtDisplayTest,
    ::testing::Values(ArtCase{"NothingOfItsOwn", 0, 0, 0},
                      ArtCase{"IceColours", 0, kIce, 0},
                      ArtCase{"OwnPalette", 0, kOwnPalette, 0},
                      ArtCase{"EightDotCells", 0, kEightDots, 0, pc::vga::kEightDotFrameWidth},
                      ArtCase{"IcePaletteEightDots", 30, kIce | kOwnPalette | kEightDots, 0, pc::vga::kEightDotFrameWidth},
                      ArtCase{"Font16", 0, 0, 16, pc::vga::kFrameWidth, 25, 16},
                      ArtCase{"Font14BlankPastTheImage", 0, kIce, 14, pc::vga::kFrameWidth, 28, 14},
                      ArtCase{"Font8FiftyRows", 50, 0, 8, pc::vga::kFrameWidth, 50, 8},
                      ArtCase{"Font8SixtyRowsEverything", 60, kIce | kOwnPalette | kEightDots, 8,
                              pc::vga::kEightDotFrameWidth, 50, 8},
                      ArtCase{"Font3TooLowForTheRing", 0, kIce, 3},
                      // Every way in brings all the display's rows in whole cells.
                      ArtCase{"Font8RollIn", 50, kOwnPalette, 8, pc::vga::kFrameWidth, 50, 8, 0, formats::kRollIn},
                      ArtCase{"Font8Unfold", 50, kOwnPalette, 8, pc::vga::kFrameWidth, 50, 8, 0, formats::kUnfold},
                      ArtCase{"Font8WhiteFlash", 50, kOwnPalette | kIce, 8, pc::vga::kFrameWidth, 50, 8,
                              formats::kWhiteFlash, 0},
                      ArtCase{"Font14RollInAfterSlideDown", 40, kEightDots, 14, pc::vga::kEightDotFrameWidth, 28, 14,
                              formats::kSlideDown, formats::kRollIn},
                      ArtCase{"PaletteWhiteFlash", 0, kOwnPalette, 0, pc::vga::kFrameWidth, 25, 16,
                              formats::kWhiteFlash, 0}),
    [](const ::testing::TestParamInfo<ArtCase>& param) { return param.param.name; });

// The DAC as it stands at two moments: the wait's start, and the closing
// message's mode set (after the player put back the palette it found).
class DacMoments : public pc::MachineObserver {
public:
    explicit DacMoments(pc::Machine& machine) : machine_(machine) {}

    void onPortRead(uint64_t, uint16_t port, uint8_t) override {
        // An empty list means that the moment has not come yet, so the many later reads of the
        // port do not replace it.
        if (port == 0x60 && atWait.empty()) {
            atWait = dacNow();
        }
    }
    void onInterrupt(uint64_t, uint8_t number, const hw::RegisterSet& before) override {
        // The mode set counts only after the wait, and only the first time. The callback gets the
        // registers from before the call, so the palette is copied before the new mode can load
        // its own.
        if (number == kVideoInterrupt && before.ax == 0x0013 && !atWait.empty() && beforeClosingMessage.empty()) {
            beforeClosingMessage = dacNow();
        }
    }

    std::vector<pc::vga::DacEntry> atWait;
    std::vector<pc::vga::DacEntry> beforeClosingMessage;

private:
    std::vector<pc::vga::DacEntry> dacNow() const {
        std::vector<pc::vga::DacEntry> entries;
        for (int i = 0; i < 256; ++i) {
            entries.push_back(machine_.vga().dac().entry(static_cast<uint8_t>(i)));
        }
        return entries;
    }
    pc::Machine& machine_;
};

bool sameEntry(const pc::vga::DacEntry& a, const pc::vga::DacEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A way in and a way out for art with its own palette; 0 leaves that effect out.
struct FadeCase {
    std::string name;
    uint8_t openEffect = 0;
    uint8_t revealEffect = 0;
    uint8_t closeEffect = 0;
};

void PrintTo(const FadeCase& fade, std::ostream* out) { *out << fade.name; }

class ArtPaletteTest : public ArtRunTest, public ::testing::WithParamInterface<FadeCase> {};

// The palette found is not the BIOS's, so that putting it back shows.
pc::vga::DacEntry foundEntry(int index) {
    // Each part is kept below 64, the DAC's range: entry 40 is 40, 56, 8.
    return pc::vga::DacEntry{static_cast<uint8_t>(index % 64), static_cast<uint8_t>(index * 3 % 64),
                             static_cast<uint8_t>(index * 5 % 64)};
}

TEST_P(ArtPaletteTest, FadesReachTheArtsColoursAndTheEndPutsBackThePaletteFound) {
    const FadeCase& fade = GetParam();
    {
        for (int i = 0; i < 256; ++i) {
            // Written before the run, so that this is the palette the player finds and has to
            // save.
            machine.vga().dac().setEntry(static_cast<uint8_t>(i), foundEntry(i));
        }
        DacMoments moments(machine);
        machine.addObserver(&moments);
        const ArtCase art{"", 0, kOwnPalette, 0};
        const pc::RunResult result = play(art, fade.openEffect, fade.revealEffect, fade.closeEffect);
        EXPECT_EQ(result.exitCode, 0) << result.message;
        ASSERT_EQ(moments.atWait.size(), 256u);
        ASSERT_EQ(moments.beforeClosingMessage.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            pc::vga::DacEntry wanted = foundEntry(i);
            // Of the 256 entries only the 16 that mode 3 selects may take the art's colours; the
            // other 240 must still be as found. Entry 0x14 belongs to colour 6 and becomes 6, 57,
            // 24.
            for (uint8_t colour = 0; colour < 16; ++colour) {
                if (kMode3Entries[colour] == i) {
                    wanted = pc::vga::DacEntry{colour, static_cast<uint8_t>(63 - colour),
                                               static_cast<uint8_t>(colour * 4 % 64)};
                }
            }
            EXPECT_TRUE(sameEntry(moments.atWait[static_cast<std::size_t>(i)], wanted)) << "entry " << i << " at the wait";
            // A closing effect that darkens or brightens the palette must not leave its last step
            // behind.
            EXPECT_TRUE(sameEntry(moments.beforeClosingMessage[static_cast<std::size_t>(i)], foundEntry(i)))
                << "entry " << i << " at the end";
        }
    }
}

// Two of these ways change the palette step by step; the third changes the cells, and the art's
// colours still have to be in place at the wait.
INSTANTIATE_TEST_SUITE_P(Ways, ArtPaletteTest,
                         ::testing::Values(FadeCase{"FadeInThenFadeOut", 0, formats::kFadeIn, formats::kFadeOut},
                                           FadeCase{"WhiteFlashBothWays", formats::kWhiteFlash, 0, formats::kWhiteFlash},
                                           FadeCase{"DissolveUnfoldFold", formats::kDissolve, formats::kUnfold,
                                                    formats::kFold}),
                         [](const ::testing::TestParamInfo<FadeCase>& param) { return param.param.name; });

// What a closing effect leaves in text memory and the cell heights it
// steps through, on an 80x50 display: noted at the first whole-screen clear
// after Enter (the effect's own, or the one after it).
class ClosingWatch : public pc::MachineObserver {
public:
    explicit ClosingWatch(pc::Machine& machine) : machine_(machine) {}

    void onPortRead(uint64_t, uint16_t port, uint8_t value) override {
        // 0x1C is what the keyboard sends when Enter goes down. Once set, the flag stays set
        // through later reads.
        entered_ = entered_ || (port == 0x60 && value == 0x1C);
    }
    void onPortWrite(uint64_t, uint16_t port, uint8_t value) override {
        // The CRT controller is written in two steps, a register's number to 0x3D4 and its value
        // to 0x3D5, so the number has to be remembered. Register 9 holds the height of a cell less
        // one.
        if (port == 0x3D4) {
            crtcIndex_ = value;
        } else if (port == 0x3D5 && crtcIndex_ == 0x09 && entered_ && !cleared) {
            cellHeights.push_back(value);
        }
    }
    void onInterrupt(uint64_t, uint8_t number, const hw::RegisterSet& before) override {
        // AX 0x0600 is the BIOS scroll with a count of 0, which clears the window; only the first
        // after Enter is taken.
        if (!entered_ || cleared || number != kVideoInterrupt || before.ax != 0x0600) {
            return;
        }
        cleared = true;
        // DH is the window's last row counted from 0, so 49 for a display of 50 rows.
        clearedLastRow = before.dx >> 8;
        for (uint32_t i = 0; i < 50 * 160; ++i) {
            // Copied inside the callback, before the clear has overwritten what the effect left;
            // the zeros expected after a scroll could not be found later.
            text.push_back(machine_.memory().read8(pc::kTextMemoryStart + i));
        }
    }

    bool cleared = false;
    int clearedLastRow = 0;
    std::vector<uint8_t> text;
    std::vector<uint8_t> cellHeights;

private:
    pc::Machine& machine_;
    bool entered_ = false;
    uint8_t crtcIndex_ = 0;
};

class ArtClosingTest : public ArtRunTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(ArtClosingTest, EveryClosingEffectReachesAllFiftyRows) {
    const uint8_t effect = GetParam();
    ClosingWatch watch(machine);
    machine.addObserver(&watch);
    const ArtCase art{"", 50, kOwnPalette, 8};
    const pc::RunResult result = play(art, 0, formats::kFadeIn, effect);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    ASSERT_TRUE(watch.cleared);
    // For fade, flash and fold the clear's reach is what shows that all 50 rows were covered; an
    // effect that still counted 25 would stop at row 24.
    EXPECT_EQ(watch.clearedLastRow, 49);
    const auto rowOf = [&watch](std::size_t offset) { return offset / 160; };
    for (std::size_t offset = 0; offset < watch.text.size(); ++offset) {
        const uint8_t byte = watch.text[offset];
        // Dissolve is held only to its characters, the even bytes; the attributes may be anything.
        if (effect == formats::kDissolve && offset % 2 == 0) {
            ASSERT_EQ(byte, ' ') << "row " << rowOf(offset);
        } else if (effect == formats::kScrollOff || effect == formats::kSlideDown) {
            // Scrolling and sliding off leave zeros in both bytes of a cell, not spaces.
            ASSERT_EQ(byte, 0) << "row " << rowOf(offset);
        }
    }
    if (effect == formats::kFold) {
        // The register holds the height less one, so the fold goes from 8 lines a cell down to 2,
        // one line at a time.
        EXPECT_EQ(watch.cellHeights, (std::vector<uint8_t>{7, 6, 5, 4, 3, 2, 1}));
    }
}

// No name function is given, so the tests are told apart by the effect's place in this list.
INSTANTIATE_TEST_SUITE_P(Effects, ArtClosingTest,
                         ::testing::Values(formats::kDissolve, formats::kFadeOut, formats::kScrollOff,
                                           formats::kSlideDown, formats::kFold, formats::kWhiteFlash));

// The tall screen in 8-line cells: End takes the display to the art's last
// 50 rows, whole and in order.
TEST_F(ArtRunTest, ATallScreenInEightLineCellsScrollsToItsLastFiftyRows) {
    // With 130 rows and 50 on the display, the last position starts at row 80.
    const ArtCase art{"", 130, kOwnPalette, 8};
    struct LastFrame : pc::MachineObserver {
        explicit LastFrame(pc::Machine& machine) : machine_(machine) {}
        void onPortRead(uint64_t, uint16_t port, uint8_t value) override {
            entered = entered || (port == 0x60 && value == 0x1C);
        }
        void onFrame(const pc::vga::Frame& frame) override {
            // Each frame before Enter replaces the one before it, so what is left is the last
            // picture of the wait, after the scroll and before anything closes.
            if (entered) {
                return;
            }
            rows.clear();
            for (int y = 0; y < 400; y += 8) {
                std::vector<uint8_t> cells(160);
                for (uint32_t i = 0; i < 160; ++i) {
                    // The row's address counts cells, hence the doubling. The remainder keeps the
                    // read within the 32 KB of text memory, should a row run over its end.
                    cells[i] = machine_.memory().read8(pc::kTextMemoryStart + (frame.lines[y].rowAddress * 2 + i) % 0x8000);
                }
                rows.push_back(cells);
            }
        }
        pc::Machine& machine_;
        bool entered = false;
        std::vector<std::vector<uint8_t>> rows;
    } last(machine);
    machine.addObserver(&last);
    // End sends two bytes, 0xE0 first; its release has the same second byte with bit 7 set.
    const uint8_t end[] = {0xE0, 0x4F};
    const uint8_t endRelease[] = {0xE0, 0xCF};
    // Pressed at 300 ms and let go at 400 ms, well before the Enter that play queues for 2
    // seconds.
    machine.keyboard().scheduleBytesAfterFirstRead(300'000'000, end);
    machine.keyboard().scheduleBytesAfterFirstRead(400'000'000, endRelease);
    const pc::RunResult result = play(art, 0, formats::kFadeIn, 0);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    ASSERT_EQ(last.rows.size(), 50u);
    for (int row = 0; row < 50; ++row) {
        // Column 1 is bytes 2 and 3 of a row. Its character rises by 11 from row to row, modulo
        // 256, so no two of the 130 rows share one and a display off by a row is caught.
        const auto cell = artCell(80 + row, 1);
        EXPECT_EQ(last.rows[static_cast<std::size_t>(row)][2], cell[0]) << "display row " << row;
        EXPECT_EQ(last.rows[static_cast<std::size_t>(row)][3], cell[1]) << "display row " << row;
    }
}

}  // namespace
