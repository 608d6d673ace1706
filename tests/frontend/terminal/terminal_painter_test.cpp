#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/terminal/terminal_painter.h"
#include "pc/vga/frame.h"

namespace {

using frontend::TerminalColours;
using frontend::TerminalPainter;
using frontend::TextScreen;
using pc::vga::packRgba;

TEST(TerminalPainter, NearestPaletteColours) {
    struct Case {
        uint32_t colour;
        uint8_t index;
    };
    const Case cases[] = {
        {packRgba(0, 0, 0), 16},          {packRgba(255, 255, 255), 231}, {packRgba(128, 128, 128), 244},
        {packRgba(0xAA, 0, 0), 124},      {packRgba(0x55, 0x55, 0xFF), 63}, {packRgba(8, 8, 8), 232},
        {packRgba(0xAA, 0x55, 0x00), 130},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::nearestPaletteColour(c.colour), c.index) << std::hex << c.colour;
    }
}

TEST(TerminalPainter, WritesOnlyTheCellsThatChanged) {
    TextScreen screen{};
    for (frontend::TextCell& cell : screen) {
        cell = {U' ', packRgba(0xAA, 0xAA, 0xAA), packRgba(0, 0, 0)};
    }
    TerminalPainter painter(TerminalColours::TrueColour, 2, 10);
    const std::string first = painter.paint(screen);
    EXPECT_NE(first.find("\x1b[3;11H"), std::string::npos);  // the origin, 1-based
    EXPECT_NE(first.find("\x1b[38;2;170;170;170;48;2;0;0;0m"), std::string::npos);
    EXPECT_EQ(painter.paint(screen), "");

    screen[5 * 80 + 7] = {U'\u2592', packRgba(255, 85, 85), packRgba(0, 0, 170)};
    EXPECT_EQ(painter.paint(screen), "\x1b[8;18H\x1b[38;2;255;85;85;48;2;0;0;170m\xE2\x96\x92");

    painter.invalidate();
    EXPECT_EQ(painter.paint(screen).size(), first.size() + std::string("\x1b[38;2;255;85;85;48;2;0;0;170m").size() +
                                                std::string("\x1b[38;2;170;170;170;48;2;0;0;0m").size() + 2);

    TerminalPainter palette(TerminalColours::Palette256, 0, 0);
    EXPECT_NE(palette.paint(screen).find("\x1b[38;5;203;48;5;19m"), std::string::npos);
}

}  // namespace

namespace {

TextScreen uniformScreen(frontend::TextCell cell) {
    TextScreen screen{};
    screen.fill(cell);
    return screen;
}

// One cell changed on a screen already shown: what each kind of terminal
// is sent for it. The colours are picked so that a swapped channel or a
// bright colour taken for a normal one gives other numbers.
TEST(TerminalPainter, EachKindOfTerminalGetsTheChangeInItsOwnTerms) {
    const frontend::TextCell grey{U'.', packRgba(0xAA, 0xAA, 0xAA), packRgba(0, 0, 0)};
    const frontend::TextCell lightRedOnBlue{U'\u2592', packRgba(255, 85, 85), packRgba(0, 0, 170)};
    const frontend::TextCell cyanOnWhite{U'A', packRgba(0, 170, 170), packRgba(255, 255, 255)};
    const frontend::TextCell hidden{U'\u2592', packRgba(0, 0, 170), packRgba(0, 0, 170)};
    // Colours that only a 24-bit terminal tells from the grey cell's.
    const frontend::TextCell nearlyGrey{U'.', packRgba(0xAB, 0xAB, 0xAB), packRgba(1, 1, 1)};
    struct Case {
        TerminalColours colours;
        frontend::TextCell cell;
        std::string expected;
    };
    const Case cases[] = {
        {TerminalColours::TrueColour, lightRedOnBlue, "\x1b[8;18H\x1b[38;2;255;85;85;48;2;0;0;170m\xE2\x96\x92"},
        {TerminalColours::Palette256, lightRedOnBlue, "\x1b[8;18H\x1b[38;5;203;48;5;19m\xE2\x96\x92"},
        {TerminalColours::Ansi16, lightRedOnBlue, "\x1b[8;18H\x1b[91;44m\xE2\x96\x92"},
        {TerminalColours::Ansi16, cyanOnWhite, "\x1b[8;18H\x1b[36;107mA"},
        {TerminalColours::None, lightRedOnBlue, "\x1b[8;18H\xE2\x96\x92"},
        {TerminalColours::None, cyanOnWhite, "\x1b[8;18HA"},
        // A character in its background's colour does not show.
        {TerminalColours::None, hidden, "\x1b[8;18H "},
        {TerminalColours::Ansi16, hidden, "\x1b[8;18H\x1b[34;44m\xE2\x96\x92"},
        // A change the terminal cannot show is not sent.
        {TerminalColours::TrueColour, nearlyGrey, "\x1b[8;18H\x1b[38;2;171;171;171;48;2;1;1;1m."},
        {TerminalColours::Palette256, nearlyGrey, ""},
        {TerminalColours::Ansi16, nearlyGrey, ""},
        {TerminalColours::None, nearlyGrey, ""},
    };
    for (const Case& c : cases) {
        TextScreen screen = uniformScreen(grey);
        TerminalPainter painter(c.colours, 2, 10);
        painter.paint(screen);
        screen[5 * 80 + 7] = c.cell;
        EXPECT_EQ(painter.paint(screen), c.expected) << frontend::nameOf(c.colours);
    }
}

// Without colour the whole screen goes out as characters and places alone.
TEST(TerminalPainter, WithoutColourNoColourIsSent) {
    TextScreen screen = uniformScreen({U'\u2591', packRgba(0, 0, 170), packRgba(170, 0, 0)});
    screen[0] = {U'\u2588', packRgba(255, 255, 85), packRgba(0, 0, 0)};
    TerminalPainter painter(TerminalColours::None, 0, 0);
    const std::string out = painter.paint(screen);
    EXPECT_EQ(out.find('m'), std::string::npos);  // no SGR sequence at all
    EXPECT_EQ(out.rfind("\x1b[1;1H\xE2\x96\x88\xE2\x96\x91", 0), 0u);
    std::size_t placings = 0;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) ++placings;
    EXPECT_EQ(placings, 25u);  // one a row
}

}  // namespace
